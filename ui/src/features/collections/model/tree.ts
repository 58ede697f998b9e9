// Pure changes of the collection tree. Each one returns a new list and leaves its input untouched.
import type { CollectionNode, FolderNode, KeyValuePair } from "@/features/workspace";

export type DropPosition = "top" | "bottom" | "inside";

export function findNode(nodes: readonly CollectionNode[], id: string): CollectionNode | null {
  return findPath(nodes, id)?.at(-1) ?? null;
}

/** The nodes from the root down to the node with that id, depth-first in list order; null when absent. */
export function findPath(nodes: readonly CollectionNode[], id: string): CollectionNode[] | null {
  for (const node of nodes) {
    if (node.id === id) return [node];
    if (node.type === "folder" && node.children) {
      const below = findPath(node.children, id);
      if (below) return [node, ...below];
    }
  }
  return null;
}

/** The ids of a node and of everything below it. */
export function subtreeIds(node: CollectionNode): string[] {
  if (node.type !== "folder" || !node.children) return [node.id];
  return [node.id, ...node.children.flatMap(subtreeIds)];
}

/** Takes the first node with that id out of the tree (with its subtree); `removed` is null when absent. */
export function removeNode(nodes: readonly CollectionNode[], id: string): { tree: CollectionNode[]; removed: CollectionNode | null } {
  let removed: CollectionNode | null = null;
  const strip = (list: readonly CollectionNode[]): CollectionNode[] => {
    const result: CollectionNode[] = [];
    for (const node of list) {
      if (removed === null && node.id === id) {
        removed = node;
        continue;
      }
      result.push(node.type === "folder" && node.children && removed === null ? { ...node, children: strip(node.children) } : node);
    }
    return result;
  };
  const tree = strip(nodes);
  return { tree, removed };
}

/** Places a node beside or inside the target; null when the target is not in the tree. */
export function insertNode(nodes: readonly CollectionNode[], node: CollectionNode, targetId: string, position: DropPosition): CollectionNode[] | null {
  let placed = false;
  const place = (list: readonly CollectionNode[]): CollectionNode[] => {
    const result: CollectionNode[] = [];
    for (const current of list) {
      if (placed || current.id !== targetId) {
        result.push(!placed && current.type === "folder" && current.children ? { ...current, children: place(current.children) } : current);
        continue;
      }
      // Only folders take a node inside; anything else refuses the drop.
      if (position === "inside" && current.type !== "folder") {
        result.push(current);
        continue;
      }
      placed = true;
      if (position === "top") result.push(node, current);
      else if (position === "bottom") result.push(current, node);
      else if (current.type === "folder") result.push({ ...current, isOpen: true, children: [...(current.children ?? []), node] });
    }
    return result;
  };
  const tree = place(nodes);
  return placed ? tree : null;
}

/**
 * Moves a node with its subtree; without a target it goes to the end of the root list. Dropping a
 * node onto itself, or a folder into its own subtree (the target leaves the tree with it), changes nothing.
 */
export function moveNode(nodes: CollectionNode[], draggedId: string, targetId: string | null, position: DropPosition): CollectionNode[] {
  if (draggedId === targetId) return nodes;
  const { tree, removed } = removeNode(nodes, draggedId);
  if (!removed) return nodes;
  if (targetId === null) return [...tree, removed];
  return insertNode(tree, removed, targetId, position) ?? nodes;
}

export function newFolder(id: string, name: string): FolderNode {
  return { id, type: "folder", name, children: [], isOpen: true, variables: [] };
}

/** Adds a folder at the end of the root list, or at the end of a parent folder's children (opening it). */
export function addFolder(nodes: CollectionNode[], folder: FolderNode, parentId: string | null): CollectionNode[] {
  if (parentId === null) return [...nodes, folder];
  return changeNode(nodes, parentId, (node) => (node.type === "folder" ? { ...node, isOpen: true, children: [...(node.children ?? []), folder] } : node));
}

/** Replaces a folder's name and variables, wherever it is; the name is stored as given. */
export function updateFolder(nodes: CollectionNode[], id: string, name: string, variables: KeyValuePair[]): CollectionNode[] {
  return changeNode(nodes, id, (node) => (node.type === "folder" ? { ...node, name, variables } : node));
}

export function changeNode(nodes: CollectionNode[], id: string, change: (node: CollectionNode) => CollectionNode): CollectionNode[] {
  let changed = false;
  const walk = (list: CollectionNode[]): CollectionNode[] =>
    list.map((node) => {
      if (changed) return node;
      if (node.id === id) {
        changed = true;
        return change(node);
      }
      return node.type === "folder" && node.children ? { ...node, children: walk(node.children) } : node;
    });
  const tree = walk(nodes);
  return changed ? tree : nodes;
}
