// One row of the tree: a folder, request or document, or the note under an empty folder.
import { memo, type PointerEvent, type ReactNode, type MouseEvent } from "react";
import { useDraggable, useDroppable } from "@dnd-kit/core";
import { FileText } from "lucide-react";
import { ChevronDown, ChevronRight, Folder, FolderOpen, FolderPlus, Play, Settings, Trash2 } from "@/ui";
import type { CollectionNode, FolderNode } from "@/features/workspace";
import { TREE_ITEM_PREFIX } from "../model/dropPosition";
import { methodColor, shortMethod } from "../model/labels";
import type { DropPosition } from "../model/tree";
import { emptyNoteIndent, guideOffset, rowIndent } from "../model/visibleRows";
import styles from "./CollectionTree.module.css";

export interface RowActions {
  onActivate(node: CollectionNode): void;
  onDelete?(id: string): void;
  onEditFolder?(folder: FolderNode): void;
  onCreateFolder?(parentId: string | null): void;
  onRunFolder?(folder: FolderNode): void;
}

interface TreeRowViewProps {
  node: CollectionNode;
  depth: number;
  expanded: boolean;
  indication: DropPosition | null;
  actions: RowActions;
}

/** The node's mark: a folder, the amber document icon, or the method cut to four letters in its colour. */
export function NodeMark({ node, open = false }: { node: CollectionNode; open?: boolean }) {
  if (node.type === "folder") return open ? <FolderOpen size={14} className={styles.folderMark} /> : <Folder size={14} className={styles.folderMark} />;
  if (node.type === "doc") return <FileText size={14} className={styles.docMark} aria-label="Document" />;
  const method = node.request.method;
  return (
    <span className={styles.method} style={{ color: methodColor(method) }}>
      {shortMethod(method)}
    </span>
  );
}

// A press on a row button neither starts a drag nor counts as a click on the row.
const keepToButton = (event: PointerEvent | MouseEvent) => event.stopPropagation();

function RowButton({ label, icon, onPress, danger }: { label: string; icon: ReactNode; onPress(): void; danger?: boolean }) {
  return (
    <button
      type="button"
      className={[styles.rowButton, danger && styles.danger].filter(Boolean).join(" ")}
      aria-label={label}
      title={label}
      onPointerDown={keepToButton}
      onClick={(event) => {
        keepToButton(event);
        onPress();
      }}
    >
      {icon}
    </button>
  );
}

const INDICATION_CLASS: Record<DropPosition, string | undefined> = { top: styles.dropTop, bottom: styles.dropBottom, inside: styles.dropInside };

export const TreeRowView = memo(function TreeRowView({ node, depth, expanded, indication, actions }: TreeRowViewProps) {
  const drag = useDraggable({ id: node.id });
  const drop = useDroppable({ id: node.id, data: { isFolder: node.type === "folder" } });
  const setRef = (element: HTMLElement | null) => {
    drag.setNodeRef(element);
    drop.setNodeRef(element);
  };
  const folder = node.type === "folder" ? node : null;
  const className = [styles.row, drag.isDragging && styles.dragging, indication && INDICATION_CLASS[indication]].filter(Boolean).join(" ");

  return (
    <div
      ref={setRef}
      id={`${TREE_ITEM_PREFIX}${node.id}`}
      className={className}
      style={{ paddingLeft: rowIndent(depth) }}
      data-drop={indication ?? undefined}
      onClick={() => actions.onActivate(node)}
      {...drag.listeners}
    >
      {depth > 0 && <span className={styles.guide} style={{ left: guideOffset(depth) }} aria-hidden />}
      {folder && (
        <span className={styles.chevron} aria-hidden>
          {expanded ? <ChevronDown size={12} /> : <ChevronRight size={12} />}
        </span>
      )}
      <NodeMark node={node} open={expanded} />
      <span className={styles.name}>{node.name}</span>
      <span className={styles.rowButtons}>
        {folder && actions.onRunFolder && <RowButton label="Run folder" icon={<Play size={12} />} onPress={() => actions.onRunFolder?.(folder)} />}
        {folder && actions.onEditFolder && <RowButton label="Folder settings" icon={<Settings size={12} />} onPress={() => actions.onEditFolder?.(folder)} />}
        {folder && actions.onCreateFolder && <RowButton label="New subfolder" icon={<FolderPlus size={12} />} onPress={() => actions.onCreateFolder?.(folder.id)} />}
        {actions.onDelete && <RowButton label="Delete" icon={<Trash2 size={12} />} danger onPress={() => actions.onDelete?.(node.id)} />}
      </span>
    </div>
  );
});

export function EmptyFolderNote({ depth }: { depth: number }) {
  return (
    <div className={styles.emptyNote} style={{ paddingLeft: emptyNoteIndent(depth) }}>
      Empty folder
    </div>
  );
}
