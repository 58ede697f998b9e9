// Headers: the request's own rows, and under them the headers the program adds, read-only.
import { KeyValueTable } from "@/features/variable-input";
import type { KeyValuePair } from "@/features/workspace";
import type { PaneProps } from "../editorProps";
import styles from "./panes.module.css";

export function HeadersPane({ request, edit, variables, autoHeaders }: PaneProps & { autoHeaders: KeyValuePair[] }) {
  return (
    <div className={styles.pane}>
      <KeyValueTable
        title="HTTP Headers"
        items={request.headers ?? []}
        onChange={(headers) => edit((current) => ({ ...current, headers }))}
        readOnlyItems={autoHeaders}
        {...variables}
      />
    </div>
  );
}
