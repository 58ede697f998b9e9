// The Home view's left sidebar: the collection tree and the request history. It holds no collection
// data of its own; every change goes through the operations the workbench hands in.
import { useState } from "react";
import { FilePlus, FolderPlus, IconButton, Plus, Upload } from "@/ui";
import type { CollectionNode, DocNode, FolderNode, HistoryEntry, RequestNode } from "@/features/workspace";
import type { DropPosition } from "../model/tree";
import { CollectionTree } from "./CollectionTree";
import { HistoryList } from "./HistoryList";
import styles from "./CollectionSidebar.module.css";

export interface CollectionSidebarProps {
  history: HistoryEntry[];
  collections: CollectionNode[];
  expandedIds: ReadonlySet<string>;
  width: number;
  onSelectHistory(entry: HistoryEntry): void;
  onSelectCollectionRequest(node: RequestNode | DocNode): void;
  onNew(): void;
  onNewDoc(): void;
  /** The import button shows only when given. */
  onImport?(): void;
  onMoveItem?(draggedId: string, targetId: string | null, position: DropPosition): void;
  onCreateFolder?(parentId: string | null): void;
  onDeleteCollectionItem?(id: string): void;
  onToggleFolder(id: string): void;
  onEditFolder?(folder: FolderNode): void;
  /** The run button shows only when given. */
  onRunFolder?(folder: FolderNode): void;
}

type SidebarTab = "collections" | "history";

export function CollectionSidebar(props: CollectionSidebarProps) {
  const { history, collections, width, onNew, onNewDoc, onImport, onCreateFolder } = props;
  const [tab, setTab] = useState<SidebarTab>("collections");
  const newCollection = onCreateFolder && (() => onCreateFolder(null));

  return (
    <aside className={styles.sidebar} style={{ width }} aria-label="Sidebar">
      <header className={styles.header}>
        <div className={styles.logo}>Quorvelin</div>
        <div className={styles.tabs} role="tablist" aria-label="Sidebar tabs">
          {(["collections", "history"] as const).map((value) => (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={tab === value}
              className={[styles.tab, tab === value && styles.tabActive].filter(Boolean).join(" ")}
              onClick={() => setTab(value)}
            >
              {value === "collections" ? "Collections" : "History"}
            </button>
          ))}
        </div>
        <div className={styles.sectionBar}>
          <span className={styles.sectionLabel}>{tab === "collections" ? "Explorer" : "Recent"}</span>
          <span className={styles.headerButtons}>
            {onImport && <IconButton size="sm" label="Import Swagger/OpenAPI" icon={<Upload size={14} />} onClick={onImport} />}
            <IconButton size="sm" label="New markdown doc" icon={<FilePlus size={14} />} onClick={onNewDoc} />
            <IconButton size="sm" label="New request" icon={<Plus size={14} />} onClick={onNew} />
          </span>
        </div>
      </header>

      <div className={styles.body} role="tabpanel" aria-label={tab === "collections" ? "Collections" : "History"}>
        {tab === "history" ? (
          <HistoryList history={history} onSelect={props.onSelectHistory} />
        ) : collections.length === 0 ? (
          <div className={styles.emptyState}>
            <p>No collections yet</p>
            {newCollection && (
              <button type="button" className={styles.link} onClick={newCollection}>
                Create your first collection
              </button>
            )}
          </div>
        ) : (
          <CollectionTree
            collections={collections}
            expandedIds={props.expandedIds}
            onToggleFolder={props.onToggleFolder}
            onOpen={props.onSelectCollectionRequest}
            onMoveItem={props.onMoveItem}
            onDelete={props.onDeleteCollectionItem}
            onEditFolder={props.onEditFolder}
            onCreateFolder={onCreateFolder}
            onRunFolder={props.onRunFolder}
          />
        )}
      </div>

      <footer className={styles.footer}>
        {tab === "collections" ? (
          <>
            <span>{collections.length} items</span>
            {newCollection && <IconButton size="sm" label="New collection" icon={<FolderPlus size={14} />} onClick={newCollection} />}
          </>
        ) : (
          <span>{history.length} entries</span>
        )}
      </footer>
    </aside>
  );
}
