import { describe, expect, it } from "vitest";
import { COLOUR_LIMIT, DISPLAY_LIMIT, displayPlan, textSizeLabel } from "./codeLimits";

describe("how much of a text the code view draws", () => {
  it.each([
    ["a small text", 10, { cut: false, coloured: true, shown: 10 }],
    ["the colour limit exactly", COLOUR_LIMIT, { cut: false, coloured: true, shown: COLOUR_LIMIT }],
    ["one over the colour limit", COLOUR_LIMIT + 1, { cut: false, coloured: false, shown: COLOUR_LIMIT + 1 }],
    ["the display limit exactly", DISPLAY_LIMIT, { cut: false, coloured: false, shown: DISPLAY_LIMIT }],
    ["one over the display limit", DISPLAY_LIMIT + 1, { cut: true, coloured: false, shown: DISPLAY_LIMIT }],
  ])("%s", (_case, length, expected) => {
    const plan = displayPlan("x".repeat(length));
    expect({ cut: plan.cut, coloured: plan.coloured, shown: plan.shown.length }).toEqual(expected);
  });

  it.each([
    ["small", 1000, null],
    ["uncoloured", 400_000, "Large response (0.4 MB). Syntax highlighting is off."],
    [
      "4 MB",
      4 * 1024 * 1024,
      "Large response (4.0 MB). Syntax highlighting is off. Showing the first 3 MB — use Copy or Download for the full body.",
    ],
  ])("the notice of a %s text", (_case, length, notice) => {
    expect(displayPlan("y".repeat(length)).notice).toBe(notice);
  });

  it("keeps the start of a cut text", () => {
    const text = "start" + "z".repeat(DISPLAY_LIMIT) + "end";
    const plan = displayPlan(text);
    expect(plan.shown.startsWith("start")).toBe(true);
    expect(plan.shown.endsWith("end")).toBe(false);
  });

  it("gives the text's size in characters over 1024 with two decimals", () => {
    expect(textSizeLabel("")).toBe("0.00 KB");
    expect(textSizeLabel("é".repeat(1536))).toBe("1.50 KB");
  });
});
