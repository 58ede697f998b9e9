// Saving a tab into the collection tree: into its source node when that still exists, else as a new top-level node.
import { changeNode, findNode } from "@/features/collections";
import type { CollectionNode } from "@/features/workspace";
import type { WorkbenchTab } from "./tabs";

/** The tree with the tab saved into its source node, or null when the tab must be filed under a new name. */
export function saveIntoSource(collections: CollectionNode[], tab: WorkbenchTab): CollectionNode[] | null {
  const id = tab.sourceCollectionId;
  if (id === undefined || findNode(collections, id) === null) return null;
  return changeNode(collections, id, (node) => {
    if (tab.type === "doc") return node.type === "doc" ? { ...node, docContent: tab.docContent ?? "" } : node;
    return node.type === "request" ? { ...node, request: tab.request, name: tab.request.name || node.name } : node;
  });
}

/** The node a never-saved (or orphaned) tab becomes once the user named it. */
export function newNodeFor(tab: WorkbenchTab, name: string, nodeId: string): CollectionNode {
  if (tab.type === "doc") return { id: nodeId, type: "doc", name, docContent: tab.docContent ?? "" };
  return { id: nodeId, type: "request", name, request: { ...tab.request, name } };
}

export function savePromptFor(tab: WorkbenchTab) {
  return tab.type === "doc"
    ? { title: "Save Document", defaultValue: tab.name || "New Document", placeholder: "Enter document name", confirmText: "Save" }
    : { title: "Save Request", defaultValue: tab.request.name || "New Request", placeholder: "Enter request name", confirmText: "Save" };
}
