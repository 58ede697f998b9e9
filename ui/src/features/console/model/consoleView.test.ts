import { describe, expect, it } from "vitest";
import { consoleTime, consoleTone, detailsText } from "./consoleView";

describe("the console panel's writing", () => {
  it.each([
    ["info", "info"],
    ["success", "success"],
    ["error", "error"],
    ["warning", "other"],
    ["", "other"],
  ])("level %j is drawn as %s", (level, tone) => {
    expect(consoleTone(level)).toBe(tone);
  });

  it.each([
    [new Date(2026, 0, 2, 3, 4, 5, 6), "03:04:05.006"],
    [new Date(2026, 11, 31, 23, 59, 59, 999), "23:59:59.999"],
    [new Date(2026, 5, 1, 12, 0, 0, 0), "12:00:00.000"],
  ])("writes %s as %s in local time", (at, text) => {
    expect(consoleTime(at.getTime())).toBe(text);
  });

  it("shows text details unchanged and other values as indented JSON", () => {
    expect(detailsText("line one\n  line two")).toBe("line one\n  line two");
    expect(detailsText({ url: "http://x", nested: { n: 1 } })).toBe('{\n  "url": "http://x",\n  "nested": {\n    "n": 1\n  }\n}');
    expect(detailsText([1, null])).toBe("[\n  1,\n  null\n]");
    expect(detailsText(7)).toBe("7");
  });

  it("falls back to a value's text when JSON cannot write it", () => {
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    expect(detailsText(circular)).toBe("[object Object]");
    expect(detailsText(10n)).toBe("10");
  });
});
