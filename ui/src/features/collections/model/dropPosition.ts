// Where a drop lands on a row, from the pointer's height over the row alone (not its children).
import type { DropPosition } from "./tree";

export const ROOT_DROPPABLE_ID = "root-droppable";
export const TREE_ITEM_PREFIX = "tree-item-";

/** Folders: top quarter "top", bottom quarter "bottom", otherwise "inside". Other rows: halves. */
export function dropPosition(pointerY: number, row: { top: number; height: number }, isFolder: boolean): DropPosition {
  const offset = pointerY - row.top;
  if (!isFolder) return offset < row.height / 2 ? "top" : "bottom";
  if (offset < row.height / 4) return "top";
  if (offset > (row.height * 3) / 4) return "bottom";
  return "inside";
}
