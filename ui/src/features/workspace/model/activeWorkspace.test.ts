import { describe, expect, it } from "vitest";
import { pickActiveWorkspace } from "./activeWorkspace";

const a = { id: "a", name: "Alpha" };
const b = { id: "b", name: "Beta", color: "#34d399" };

describe("pickActiveWorkspace", () => {
  it.each([
    [[a, b], "b", b],
    [[a, b], "gone", a],
    [[a, b], null, a],
    [[], null, null],
    [{ not: "a list" }, null, null],
    [[{ id: 1, name: "bad" }, b], null, b],
  ])("%j with %s", (list, stored, expected) => {
    expect(pickActiveWorkspace(list, stored)).toEqual(expected);
  });
});
