// The tree's rows, virtualised, with drag and drop: a drag starts after 8 pixels, the target is the
// drop area that overlaps the dragged card most, and the pointer's height over the row picks the position.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  DndContext,
  DragOverlay,
  MeasuringStrategy,
  PointerSensor,
  rectIntersection,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import type { CollectionNode, FolderNode } from "@/features/workspace";
import { VirtualList } from "@/ui";
import { dropPosition, ROOT_DROPPABLE_ID, TREE_ITEM_PREFIX } from "../model/dropPosition";
import { findNode, type DropPosition } from "../model/tree";
import { visibleRows } from "../model/visibleRows";
import { EmptyFolderNote, NodeMark, TreeRowView, type RowActions } from "./TreeRowView";
import styles from "./CollectionTree.module.css";

export interface CollectionTreeProps extends Omit<RowActions, "onActivate"> {
  collections: CollectionNode[];
  expandedIds: ReadonlySet<string>;
  onToggleFolder(id: string): void;
  onOpen(node: Exclude<CollectionNode, FolderNode>): void;
  onMoveItem?(draggedId: string, targetId: string | null, position: DropPosition): void;
}

interface Indication {
  id: string;
  position: DropPosition;
}

const ROW_HEIGHT = 28;
const END_SPACE = 40;
const DROP_ANIMATION = { duration: 150, easing: "cubic-bezier(0.18, 0.67, 0.6, 1.22)" };
// Rows are measured only during a drag: measuring on every mount made each scrolled frame lay out all drawn rows.
const MEASURING = { droppable: { strategy: MeasuringStrategy.WhileDragging } };

/** Where a drop over this target would land, from the pointer height; null over the dragged row or nothing. */
function indicationFor(overId: string | null, draggedId: string | null, pointerY: number, isFolder: boolean): Indication | null {
  if (overId === null || overId === draggedId) return null;
  if (overId === ROOT_DROPPABLE_ID) return { id: ROOT_DROPPABLE_ID, position: "bottom" };
  const row = document.getElementById(`${TREE_ITEM_PREFIX}${overId}`);
  if (!row) return null;
  return { id: overId, position: dropPosition(pointerY, row.getBoundingClientRect(), isFolder) };
}

function pointerStartY(event: Event): number {
  return event instanceof MouseEvent || (typeof PointerEvent !== "undefined" && event instanceof PointerEvent) ? event.clientY : 0;
}

export function CollectionTree({ collections, expandedIds, onToggleFolder, onOpen, onMoveItem, onDelete, onEditFolder, onCreateFolder, onRunFolder }: CollectionTreeProps) {
  const rows = useMemo(() => visibleRows(collections, expandedIds), [collections, expandedIds]);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [indication, setIndication] = useState<Indication | null>(null);
  const pointerY = useRef(0);
  const over = useRef<{ id: string | null; isFolder: boolean }>({ id: null, isFolder: false });
  const stopTracking = useRef<(() => void) | null>(null);

  const draggedIdRef = useRef<string | null>(null);
  const refresh = useCallback(() => setIndication(indicationFor(over.current.id, draggedIdRef.current, pointerY.current, over.current.isFolder)), []);

  const endDrag = useCallback(() => {
    stopTracking.current?.();
    stopTracking.current = null;
    draggedIdRef.current = null;
    over.current = { id: null, isFolder: false };
    setDraggedId(null);
    setIndication(null);
  }, []);
  useEffect(() => () => stopTracking.current?.(), []);

  const onDragStart = (event: DragStartEvent) => {
    const id = String(event.active.id);
    draggedIdRef.current = id;
    setDraggedId(id);
    pointerY.current = pointerStartY(event.activatorEvent);
    // The pointer's height is followed only while a drag is under way.
    const track = (move: MouseEvent) => {
      pointerY.current = move.clientY;
      refresh();
    };
    window.addEventListener("mousemove", track);
    stopTracking.current = () => window.removeEventListener("mousemove", track);
  };
  const onDragOver = (event: DragOverEvent) => {
    over.current = { id: event.over ? String(event.over.id) : null, isFolder: Boolean(event.over?.data.current?.isFolder) };
    refresh();
  };
  const onDragEnd = (event: DragEndEvent) => {
    const dragged = String(event.active.id);
    const target = event.over ? String(event.over.id) : null;
    const landing = indicationFor(target, dragged, pointerY.current, Boolean(event.over?.data.current?.isFolder));
    endDrag();
    if (!landing || !onMoveItem) return;
    onMoveItem(dragged, landing.id === ROOT_DROPPABLE_ID ? null : landing.id, landing.position);
  };

  const activate = useCallback(
    (node: CollectionNode) => (node.type === "folder" ? onToggleFolder(node.id) : onOpen(node)),
    [onOpen, onToggleFolder],
  );
  const actions = useMemo<RowActions>(
    () => ({ onActivate: activate, onDelete, onEditFolder, onCreateFolder, onRunFolder }),
    [activate, onDelete, onEditFolder, onCreateFolder, onRunFolder],
  );

  const dragged = draggedId === null ? null : findNode(collections, draggedId);

  const renderRow = (index: number) => {
    if (index === rows.length) return <div className={[styles.endSpace, indication?.id === ROOT_DROPPABLE_ID && styles.dropEnd].filter(Boolean).join(" ")} style={{ height: END_SPACE }} />;
    const row = rows[index];
    if (row.kind === "empty") return <EmptyFolderNote depth={row.depth} />;
    return (
      <TreeRowView
        node={row.node}
        depth={row.depth}
        expanded={expandedIds.has(row.node.id)}
        indication={indication?.id === row.node.id ? indication.position : null}
        actions={actions}
      />
    );
  };

  return (
    <DndContext sensors={sensors} collisionDetection={rectIntersection} measuring={MEASURING} onDragStart={onDragStart} onDragOver={onDragOver} onDragEnd={onDragEnd} onDragCancel={endDrag}>
      <RootDropArea>
        <VirtualList
          aria-label="Collections"
          className={styles.list}
          count={rows.length + 1}
          estimateSize={(index) => (index === rows.length ? END_SPACE : ROW_HEIGHT)}
          getItemKey={(index) => (index === rows.length ? "end" : rowKey(rows[index]))}
          renderItem={renderRow}
          onActivate={(index) => {
            const row = rows[index];
            if (row?.kind === "node") activate(row.node);
          }}
        />
      </RootDropArea>
      <DragOverlay dropAnimation={DROP_ANIMATION}>
        {dragged && (
          <div className={styles.dragCard}>
            <NodeMark node={dragged} />
            <span className={styles.name}>{dragged.name}</span>
          </div>
        )}
      </DragOverlay>
    </DndContext>
  );
}

const rowKey = (row: ReturnType<typeof visibleRows>[number]) => (row.kind === "node" ? row.node.id : `empty-${row.folderId}`);

/** The whole scrolling area takes drops too: they go to the end of the root list. */
function RootDropArea({ children }: { children: ReactNode }) {
  const { setNodeRef } = useDroppable({ id: ROOT_DROPPABLE_ID });
  return (
    <div ref={setNodeRef} id={ROOT_DROPPABLE_ID} className={styles.rootArea}>
      {children}
    </div>
  );
}
