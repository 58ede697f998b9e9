import { useState } from "react";
import { addFolder, CollectionSidebar } from "@/features/collections";
import { ImportCollectionDialog } from "@/features/import";
import type { CollectionNode } from "@/features/workspace";
import { Button } from "@/ui";
import styles from "./import.module.css";

export const title = "Collection import";

/** The dialog opened from a sidebar; what it imports lands at the end of this tree. */
export function Section() {
  const [open, setOpen] = useState(false);
  const [collections, setCollections] = useState<CollectionNode[]>([]);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [last, setLast] = useState("nothing yet");
  const toggle = (id: string) =>
    setExpanded((ids) => {
      const next = new Set(ids);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  return (
    <div className={styles.section}>
      <div className={styles.controls}>
        <Button onClick={() => setOpen(true)}>Import collection…</Button>
        <span className={styles.label} data-testid="gallery-import-last">
          Imported: {last}
        </span>
      </div>
      <div className={styles.sidebar}>
        <CollectionSidebar
          history={[]}
          collections={collections}
          expandedIds={expanded}
          width={280}
          onSelectHistory={() => {}}
          onSelectCollectionRequest={() => {}}
          onNew={() => {}}
          onNewDoc={() => {}}
          onImport={() => setOpen(true)}
          onToggleFolder={toggle}
        />
      </div>
      <ImportCollectionDialog
        isOpen={open}
        onClose={() => setOpen(false)}
        onImport={(folder, format) => {
          setCollections((nodes) => addFolder(nodes, folder, null));
          setLast(`${folder.name} (${format})`);
        }}
      />
    </div>
  );
}
