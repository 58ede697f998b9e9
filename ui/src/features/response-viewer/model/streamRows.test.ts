import { describe, expect, it } from "vitest";
import { eventCountLabel, expandedData, isNearEnd } from "./streamRows";

describe("the event list's words", () => {
  it.each([
    [0, "0 eventos"],
    [1, "1 evento"],
    [2, "2 eventos"],
    [5000, "5000 eventos"],
  ])("%i events read %s", (count, label) => {
    expect(eventCountLabel(count)).toBe(label);
  });

  it.each([
    ['{"a":1,"b":[true]}', '{\n  "a": 1,\n  "b": [\n    true\n  ]\n}'],
    ["42", "42"],
    ["plain text", "plain text"],
    ["{broken", "{broken"],
  ])("expands %j", (data, shown) => {
    expect(expandedData(data)).toBe(shown);
  });

  it.each([
    [{ scrollTop: 576, scrollHeight: 1000, clientHeight: 400 }, true],
    [{ scrollTop: 575, scrollHeight: 1000, clientHeight: 400 }, false],
    [{ scrollTop: 0, scrollHeight: 100, clientHeight: 400 }, true],
  ])("follows from %j: %s", (element, near) => {
    expect(isNearEnd(element)).toBe(near);
  });
});
