import { describe, expect, it } from "vitest";
import { startsWindowDrag } from "./dragRegion";

/** An element whose ancestors (itself first) carry the given selectors. */
function element(...matches: string[]) {
  return {
    closest: (selector: string) =>
      selector.split(",").some((part) => matches.includes(part.trim().split(":")[0])) ? {} : null,
  };
}

describe("startsWindowDrag", () => {
  it.each([
    [element(".app-region-drag"), 0, true],
    [element(".app-region-drag"), 2, false],
    [element(".app-region-drag", ".app-region-no-drag"), 0, false],
    [element(".app-region-drag", "input"), 0, false],
    [element(".app-region-drag", "textarea"), 0, false],
    [element(".app-region-drag", "button"), 0, false],
    [element(".app-region-drag", "[contenteditable]"), 0, false],
    [element(), 0, false],
    [null, 0, false],
  ])("%# %j button %i", (target, button, expected) => {
    expect(startsWindowDrag(target, button)).toBe(expected);
  });
});
