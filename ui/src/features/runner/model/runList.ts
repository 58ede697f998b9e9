// The requests a folder run plays: the folder's saved requests, depth first, in tree order.
import type { FolderNode, HttpRequest } from "@/features/workspace";

export interface RunItem {
  id: string;
  name: string;
  /** The subfolders between the run folder and the request, joined by " / "; empty at the top. */
  path: string;
  request: HttpRequest;
}

export function buildRunList(folder: FolderNode): RunItem[] {
  const items: RunItem[] = [];
  const walk = (node: FolderNode, path: string) => {
    for (const child of node.children ?? []) {
      if (child.type === "request" && child.request) items.push({ id: child.id, name: child.name, path, request: child.request });
      else if (child.type === "folder") walk(child, path === "" ? child.name : `${path} / ${child.name}`);
    }
  };
  walk(folder, "");
  return items;
}
