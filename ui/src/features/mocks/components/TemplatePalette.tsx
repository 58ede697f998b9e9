// The template helpers beside the body: searchable snippets inserted at the cursor.
import { useState } from "react";
import { Input } from "@/ui";
import { searchSnippets } from "../model/palette";
import styles from "./TemplatePalette.module.css";

export function TemplatePalette({ onInsert }: { onInsert(snippet: string): void }) {
  const [search, setSearch] = useState("");
  const groups = searchSnippets(search);
  return (
    <aside className={styles.palette} aria-label="Template helpers">
      <Input size="sm" placeholder="Search helpers" aria-label="Search helpers" value={search} onChange={(event) => setSearch(event.target.value)} />
      <div className={styles.groups}>
        {groups.map((group) => (
          <section key={group.title}>
            <h4 className={styles.group}>{group.title}</h4>
            {group.entries.map((entry) => (
              <button key={entry.snippet} type="button" className={styles.entry} title="Click to insert at cursor" onMouseDown={(event) => event.preventDefault()} onClick={() => onInsert(entry.snippet)}>
                <code className={styles.snippet}>{entry.snippet.split("\n")[0]}</code>
                <span className={styles.description}>{entry.description}</span>
              </button>
            ))}
          </section>
        ))}
      </div>
    </aside>
  );
}
