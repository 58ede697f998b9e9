// What a key pressed on the traffic screen does, worked out from where it was typed.

/** Where the key landed: the search field, another text field, or anywhere else. */
export type KeyTarget = "search" | "editable" | "other";

export interface KeyContext {
  key: string;
  target: KeyTarget;
  searchText: string;
  menuOpen: boolean;
  /** Ids of the filtered list, in order. */
  listedIds: readonly string[];
  selectedId: string | null;
}

export type KeyAction =
  | { kind: "clear-search" }
  | { kind: "leave-search" }
  | { kind: "focus-search" }
  | { kind: "close-menu" }
  | { kind: "select"; id: string | null };

export function keyAction(context: KeyContext): KeyAction | null {
  const { key, target } = context;
  if (target === "search") {
    if (key !== "Escape") return null;
    return context.searchText !== "" ? { kind: "clear-search" } : { kind: "leave-search" };
  }
  if (target === "editable") return null;
  switch (key) {
    case "/":
      return { kind: "focus-search" };
    case "Escape":
      return context.menuOpen ? { kind: "close-menu" } : { kind: "select", id: null };
    case "ArrowDown":
    case "ArrowUp": {
      // An open menu moves between its own entries.
      if (context.menuOpen) return null;
      const id = movedSelection(context.listedIds, context.selectedId, key === "ArrowDown" ? 1 : -1);
      return id === null ? null : { kind: "select", id };
    }
    default:
      return null;
  }
}

/** The next or previous listed id, stopping at the ends; the last one when nothing listed is selected. */
export function movedSelection(listedIds: readonly string[], selectedId: string | null, step: 1 | -1): string | null {
  if (listedIds.length === 0) return null;
  const at = selectedId === null ? -1 : listedIds.indexOf(selectedId);
  if (at < 0) return listedIds[listedIds.length - 1];
  return listedIds[Math.min(listedIds.length - 1, Math.max(0, at + step))];
}

/**
 * While following, the session to select when the filtered list is `listedIds` and was `followedIds`
 * when last followed (null: following just began). Only a change of the listed ids moves the
 * selection, so a selection the user made stands until the list changes again. Null: leave it.
 */
export function sessionToFollow(followedIds: readonly string[] | null, listedIds: readonly string[], selectedId: string | null): string | null {
  if (followedIds !== null && sameIds(followedIds, listedIds)) return null;
  const last = listedIds[listedIds.length - 1];
  return last === undefined || last === selectedId ? null : last;
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index]);
}
