import { describe, expect, it } from "vitest";
import { inspectorWidth, isScrolledAway, menuPosition, splitRatio } from "./layout";

describe("bounds of the traffic screen", () => {
  it.each([
    ["room enough", 100, 100, { x: 100, y: 100 }],
    ["near the right and bottom edges", 1900, 1000, { x: 1710, y: 890 }],
  ])("the context menu, %s", (_name, x, y, expected) => {
    expect(menuPosition(x, y, 1920, 1080)).toEqual(expected);
  });

  it.each([
    ["the distance to the right edge", 600, 400],
    ["at least 280", 900, 280],
    ["at most 70% of the area", 50, 700],
  ])("the inspector's width is %s", (_name, pointerX, width) => {
    expect(inspectorWidth(pointerX, 0, 1000)).toBe(width);
  });

  it.each([
    [150, 0.5],
    [100, 0.15],
    [205, 0.85],
  ])("the split for a pointer at %d is %d", (pointerY, ratio) => {
    expect(splitRatio(pointerY, 100, 100)).toBeCloseTo(ratio);
  });

  it.each([
    [0, true],
    [949, true],
    [950, false],
    [1000, false],
  ])("a 2000-high list with 1000 visible, scrolled to %d, is away: %s", (scrollTop, away) => {
    expect(isScrolledAway(scrollTop, 1000, 2000)).toBe(away);
  });
});
