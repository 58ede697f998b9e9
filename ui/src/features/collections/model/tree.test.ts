import { describe, expect, it } from "vitest";
import type { CollectionNode, FolderNode } from "@/features/workspace";
import { newRequestTemplate } from "@/features/workspace";
import { addFolder, findPath, moveNode, newFolder, removeNode, subtreeIds, updateFolder, type DropPosition } from "./tree";

const folder = (id: string, children?: CollectionNode[]): FolderNode =>
  ({ id, type: "folder", name: id, isOpen: false, variables: [], ...(children ? { children } : {}) }) as FolderNode;
const request = (id: string): CollectionNode => ({ id, type: "request", name: id, request: { ...newRequestTemplate(), name: id } });
const doc = (id: string): CollectionNode => ({ id, type: "doc", name: id, docContent: `# ${id}` });

// A (folder: a1, B (folder: b1)), r, d, E (folder without a child list)
const tree = (): CollectionNode[] => [folder("A", [request("a1"), folder("B", [request("b1")])]), request("r"), doc("d"), folder("E")];

/** The tree's shape as text: children in brackets. */
function shape(nodes: readonly CollectionNode[]): string {
  return nodes.map((n) => (n.type === "folder" ? `${n.id}${n.children ? `[${shape(n.children)}]` : ""}` : n.id)).join(" ");
}

describe("moving a node", () => {
  it.each<[string, string, string | null, DropPosition, string]>([
    ["a request above a root row", "b1", "r", "top", "A[a1 B[]] b1 r d E"],
    ["a request below a document", "a1", "d", "bottom", "A[B[b1]] r d a1 E"],
    ["a document into a folder, at its end", "d", "A", "inside", "A[a1 B[b1] d] r E"],
    ["into a folder without a child list, which gets one", "r", "E", "inside", "A[a1 B[b1]] d E[r]"],
    ["a folder with its subtree out to the root's end", "B", null, "bottom", "A[a1] r d E B[b1]"],
    ["from deep inside to the end of the root list", "b1", null, "bottom", "A[a1 B[]] r d E b1"],
    ["a folder into its own child folder: refused", "A", "B", "inside", "A[a1 B[b1]] r d E"],
    ["a folder beside a row of its own subtree: refused", "A", "b1", "top", "A[a1 B[b1]] r d E"],
    ["onto itself: nothing", "r", "r", "bottom", "A[a1 B[b1]] r d E"],
    ["a node that is not in the tree: nothing", "zz", "r", "top", "A[a1 B[b1]] r d E"],
    ["inside a request: refused", "d", "r", "inside", "A[a1 B[b1]] r d E"],
  ])("%s", (_, dragged, target, position, expected) => {
    const before = tree();
    const after = moveNode(before, dragged, target, position);
    expect(shape(after)).toBe(expected);
    expect(shape(before)).toBe("A[a1 B[b1]] r d E");
  });

  it("keeps the moved node's id and whole subtree, and opens the folder it was dropped into", () => {
    const after = moveNode(tree(), "B", "E", "inside");
    const [, , , e] = after as FolderNode[];
    expect(e.isOpen).toBe(true);
    expect(e.children[0]).toEqual(folder("B", [request("b1")]));
  });
});

describe("finding and removing", () => {
  it.each([
    ["b1", ["A", "B", "b1"]],
    ["d", ["d"]],
    ["missing", null],
  ])("the path to %s", (id, path) => {
    expect(findPath(tree(), id)?.map((n) => n.id) ?? null).toEqual(path);
  });

  it.each([
    ["A", "r d E", ["A", "a1", "B", "b1"]],
    ["b1", "A[a1 B[]] r d E", ["b1"]],
    ["missing", "A[a1 B[b1]] r d E", null],
  ])("removing %s takes its subtree with it", (id, expected, ids) => {
    const { tree: after, removed } = removeNode(tree(), id);
    expect(shape(after)).toBe(expected);
    expect(removed ? subtreeIds(removed) : null).toEqual(ids);
  });
});

describe("folders", () => {
  it.each<[string, string | null, string]>([
    ["a new collection goes to the end of the root", null, "A[a1 B[b1]] r d E N[]"],
    ["a subfolder goes to the end of its parent", "B", "A[a1 B[b1 N[]]] r d E"],
    ["a parent without a child list gets one", "E", "A[a1 B[b1]] r d E[N[]]"],
    ["a parent that is no folder takes nothing", "r", "A[a1 B[b1]] r d E"],
  ])("%s", (_, parent, expected) => {
    const after = addFolder(tree(), newFolder("N", "N"), parent);
    expect(shape(after)).toBe(expected);
    if (parent === "B") expect((findPath(after, "B")?.at(-1) as FolderNode).isOpen).toBe(true);
  });

  it("a new folder is open, empty and without variables", () => {
    expect(newFolder("id", "Users")).toEqual({ id: "id", type: "folder", name: "Users", children: [], isOpen: true, variables: [] });
  });

  it("settings replace the name (even an empty one) and the variables of the folder found anywhere", () => {
    const variables = [{ id: "v", key: "host", value: "127.0.0.1", enabled: true }];
    const after = updateFolder(tree(), "B", "", variables);
    expect(findPath(after, "B")?.at(-1)).toMatchObject({ name: "", variables, children: [request("b1")] });
    expect(updateFolder(tree(), "r", "x", variables)).toEqual(tree());
  });
});
