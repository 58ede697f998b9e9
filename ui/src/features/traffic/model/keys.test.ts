import { describe, expect, it } from "vitest";
import { keyAction, sessionToFollow, type KeyContext } from "./keys";

const base: KeyContext = { key: "", target: "other", searchText: "", menuOpen: false, listedIds: ["a", "b", "c"], selectedId: null };
const press = (key: string, fields: Partial<KeyContext> = {}) => keyAction({ ...base, key, ...fields });

describe("the traffic screen's keys", () => {
  it.each<[string, string, Partial<KeyContext>, ReturnType<typeof keyAction>]>([
    ["ArrowDown with nothing selected takes the last", "ArrowDown", {}, { kind: "select", id: "c" }],
    ["ArrowUp with nothing selected takes the last", "ArrowUp", {}, { kind: "select", id: "c" }],
    ["ArrowDown moves on", "ArrowDown", { selectedId: "a" }, { kind: "select", id: "b" }],
    ["ArrowDown stops at the last", "ArrowDown", { selectedId: "c" }, { kind: "select", id: "c" }],
    ["ArrowUp moves back", "ArrowUp", { selectedId: "c" }, { kind: "select", id: "b" }],
    ["ArrowUp stops at the first", "ArrowUp", { selectedId: "a" }, { kind: "select", id: "a" }],
    ["a selection filtered out counts as none", "ArrowUp", { selectedId: "hidden" }, { kind: "select", id: "c" }],
    ["arrows on an empty list do nothing", "ArrowDown", { listedIds: [] }, null],
    ["Escape deselects", "Escape", { selectedId: "b" }, { kind: "select", id: null }],
    ["Escape closes an open menu first", "Escape", { selectedId: "b", menuOpen: true }, { kind: "close-menu" }],
    ["arrows are the open menu's own", "ArrowDown", { selectedId: "a", menuOpen: true }, null],
    ["/ focuses the search", "/", {}, { kind: "focus-search" }],
    ["other keys do nothing", "a", {}, null],
    ["in the search, Escape clears its text", "Escape", { target: "search", searchText: "api" }, { kind: "clear-search" }],
    ["in an empty search, Escape leaves it", "Escape", { target: "search" }, { kind: "leave-search" }],
    ["in the search, arrows stay with the field", "ArrowDown", { target: "search" }, null],
    ["in the search, / is typed", "/", { target: "search" }, null],
    ["in another text field, Escape is left alone", "Escape", { target: "editable", selectedId: "b" }, null],
    ["in another text field, / is typed", "/", { target: "editable" }, null],
  ])("%s", (_name, key, fields, expected) => {
    expect(press(key, fields)).toEqual(expected);
  });
});

describe("following the latest session", () => {
  it.each<[string, string[] | null, string[], string | null, string | null]>([
    ["turning it on selects the last listed", null, ["a", "b"], null, "b"],
    ["a newer session moves on to it", ["a", "b"], ["a", "b", "c"], "b", "c"],
    ["a filter change selects the new last", ["a", "b", "c"], ["a", "c"], "b", "c"],
    ["a session gone from the end selects the new last", ["a", "b", "c"], ["a", "b"], "c", "b"],
    ["leaves a selected last one alone", ["a"], ["a", "b"], "b", null],
    ["does nothing on an empty list", ["a"], [], "a", null],
    // The user's own selection stands while the list is unchanged.
    ["keeps an earlier session the user chose", ["a", "b", "c"], ["a", "b", "c"], "b", null],
    ["keeps the inspector closed", ["a", "b", "c"], ["a", "b", "c"], null, null],
  ])("%s", (_name, followed, listed, selected, expected) => {
    expect(sessionToFollow(followed, listed, selected)).toBe(expected);
  });
});
