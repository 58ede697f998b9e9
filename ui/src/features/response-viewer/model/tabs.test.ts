import { describe, expect, it } from "vitest";
import { tabCount, tabForNewResponse } from "./tabs";

describe("the tab a new response opens on", () => {
  it.each([
    ["body", true, "events"],
    ["headers", true, "events"],
    ["events", true, "events"],
    ["events", false, "body"],
    ["headers", false, "headers"],
    ["tests", false, "tests"],
    ["body", false, "body"],
  ] as const)("from %s, with events %s, it is %s", (current, hasEvents, next) => {
    expect(tabForNewResponse(current, hasEvents)).toBe(next);
  });

  it("shows a count only above zero", () => {
    expect([tabCount(0), tabCount(1), tabCount(12)]).toEqual([null, "1", "12"]);
  });
});
