import { describe, expect, it } from "vitest";
import { smallestChange } from "./textChange";

describe("the smallest change between two texts", () => {
  it.each([
    ["same text", "abc", "abc", null],
    ["insertion in the middle", "abcd", "abXcd", { from: 2, to: 2, insert: "X" }],
    ["deletion at the end", "abcd", "ab", { from: 2, to: 4, insert: "" }],
    ["replacement", "a123z", "a45z", { from: 1, to: 4, insert: "45" }],
    ["repeated letters do not overlap prefix and suffix", "aaa", "aaaa", { from: 3, to: 3, insert: "a" }],
    ["from empty", "", "new", { from: 0, to: 0, insert: "new" }],
    ["to empty", "old", "", { from: 0, to: 3, insert: "" }],
  ])("%s", (_case, before, after, expected) => {
    const change = smallestChange(before, after);
    expect(change).toEqual(expected);
    if (change) expect(before.slice(0, change.from) + change.insert + before.slice(change.to)).toBe(after);
  });
});
