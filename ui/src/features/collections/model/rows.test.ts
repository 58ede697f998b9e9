import { describe, expect, it } from "vitest";
import type { CollectionNode, FolderNode } from "@/features/workspace";
import { dropPosition } from "./dropPosition";
import { historyLabel, methodColor, shortMethod } from "./labels";
import { visibleRows } from "./visibleRows";

describe("drop position over a 40-pixel row at 100", () => {
  const row = { top: 100, height: 40 };
  it.each([
    [101, true, "top"],
    [109, true, "top"],
    [111, true, "inside"],
    [129, true, "inside"],
    [131, true, "bottom"],
    [101, false, "top"],
    [119, false, "top"],
    [121, false, "bottom"],
    [139, false, "bottom"],
  ])("pointer at %i, folder %s: %s", (y, isFolder, expected) => {
    expect(dropPosition(y, row, isFolder)).toBe(expected);
  });
});

describe("visible rows", () => {
  const leaf = (id: string): CollectionNode => ({ id, type: "doc", name: id, docContent: "" });
  const folder = (id: string, children?: CollectionNode[]) => ({ id, type: "folder", name: id, isOpen: true, ...(children ? { children } : {}) }) as FolderNode;
  const nodes = [folder("A", [leaf("a1"), folder("B", [leaf("b1")])]), folder("Empty", []), folder("NoList"), leaf("r")];
  const rows = (expanded: string[]) =>
    visibleRows(nodes, new Set(expanded)).map((r) => (r.kind === "node" ? `${r.depth}:${r.node.id}` : `${r.depth}:empty(${r.folderId})`));

  it.each([
    ["nothing expanded (the stored isOpen flags do not count)", [], ["0:A", "0:Empty", "0:NoList", "0:r"]],
    ["a folder's children one level deeper", ["A"], ["0:A", "1:a1", "1:B", "0:Empty", "0:NoList", "0:r"]],
    ["an expanded child of a collapsed folder stays hidden", ["B"], ["0:A", "0:Empty", "0:NoList", "0:r"]],
    ["nested folders", ["A", "B"], ["0:A", "1:a1", "1:B", "2:b1", "0:Empty", "0:NoList", "0:r"]],
    ["an empty child list shows its note; no child list shows nothing", ["Empty", "NoList"], ["0:A", "0:Empty", "0:empty(Empty)", "0:NoList", "0:r"]],
  ])("%s", (_, expanded, expected) => {
    expect(rows(expanded)).toEqual(expected);
  });
});

describe("labels", () => {
  it.each([
    ["DELETE", "DELE", "var(--method-delete)"],
    ["OPTIONS", "OPTI", "var(--method-options)"],
    ["GET", "GET", "var(--method-get)"],
    ["PURGE", "PURG", undefined],
  ])("%s shows as %s in %s", (method, short, color) => {
    expect(shortMethod(method)).toBe(short);
    expect(methodColor(method)).toBe(color);
  });

  it("an entry without a URL is Untitled", () => {
    expect(historyLabel({ id: "1", method: "GET", url: "", timestamp: 0, useProxy: true })).toBe("Untitled");
  });
});
