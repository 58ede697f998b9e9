// The tree flattened into the rows on screen: expanded folders show their children one level deeper.
import type { CollectionNode } from "@/features/workspace";

export type TreeRow =
  | { kind: "node"; node: CollectionNode; depth: number }
  /** The note under an expanded folder whose child list is empty. */
  | { kind: "empty"; folderId: string; depth: number };

export function visibleRows(nodes: readonly CollectionNode[], expandedIds: ReadonlySet<string>): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (list: readonly CollectionNode[], depth: number) => {
    for (const node of list) {
      rows.push({ kind: "node", node, depth });
      if (node.type !== "folder" || !expandedIds.has(node.id) || !node.children) continue;
      if (node.children.length === 0) rows.push({ kind: "empty", folderId: node.id, depth });
      else walk(node.children, depth + 1);
    }
  };
  walk(nodes, 0);
  return rows;
}

/** Row indent and guide position in pixels for a depth. */
export const rowIndent = (depth: number) => 14 * depth + 12;
export const guideOffset = (depth: number) => 14 * depth + 7;
export const emptyNoteIndent = (depth: number) => 14 * depth + 36;
