import { describe, expect, it } from "vitest";
import { BLOCK_CHARS, BLOCK_LINES, COLOUR_LIMIT, DISPLAY_LIMIT, blockLineNumbers, displayPlan, splitIntoBlocks, textSizeLabel } from "./codeLimits";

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

  it.each([
    ["", "1"],
    ["one line", "1"],
    ["a\nb\nc", "1\n2\n3"],
    ["ends with a line feed\n", "1\n2"],
    ["a\r\nb", "1\n2"],
  ])("numbers the lines of %j", (text, numbers) => {
    const plan = displayPlan(text);
    expect(plan.blocks.map(blockLineNumbers).join("\n")).toBe(numbers);
    expect(plan.lastLine).toBe(numbers.split("\n").length);
  });

  it("draws a coloured text as one block", () => {
    const text = "line\n".repeat(BLOCK_LINES * 3);
    expect(displayPlan(text).blocks).toEqual([{ firstLine: 1, lineCount: BLOCK_LINES * 3 + 1, text }]);
  });

  it.each([
    ["many short lines", Array.from({ length: BLOCK_LINES * 5 + 7 }, (_, n) => `line ${n}`).join("\n"), 6],
    ["long lines", Array.from({ length: 30 }, () => "x".repeat(BLOCK_CHARS / 10)).join("\n"), 3],
    ["one line longer than a block", "y".repeat(BLOCK_CHARS * 3), 1],
    ["line feeds only", "\n".repeat(BLOCK_LINES), 2],
    ["an empty text", "", 1],
  ])("cuts %s into blocks that give the text back", (_case, text, count) => {
    const blocks = splitIntoBlocks(text);
    expect(blocks).toHaveLength(count);
    expect(blocks.map((block) => block.text).join("\n")).toBe(text);
    let next = 1;
    for (const block of blocks) {
      expect(block.firstLine).toBe(next);
      expect(block.lineCount).toBe(block.text.split("\n").length);
      expect(block.lineCount).toBeLessThanOrEqual(BLOCK_LINES);
      next += block.lineCount;
    }
    expect(next - 1).toBe(text.split("\n").length);
  });

  it("gives the text's size in characters over 1024 with two decimals", () => {
    expect(textSizeLabel("")).toBe("0.00 KB");
    expect(textSizeLabel("é".repeat(1536))).toBe("1.50 KB");
  });
});
