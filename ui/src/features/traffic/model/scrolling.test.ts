import { describe, expect, it } from "vitest";
import { isScrolledAway } from "./scrolling";

describe("scrolled away from the newest rows", () => {
  it.each([
    [0, true],
    [949, true],
    [950, false],
    [1000, false],
  ])("a 2000-high list with 1000 visible, scrolled to %d, is away: %s", (scrollTop, away) => {
    expect(isScrolledAway(scrollTop, 1000, 2000)).toBe(away);
  });
});
