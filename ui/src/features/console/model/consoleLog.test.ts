import { describe, expect, it } from "vitest";
import { appendEntry } from "./consoleLog";

describe("appendEntry", () => {
  it("appends in order with a fresh id and time, details only when given", () => {
    const once = appendEntry([], "info", "first");
    const twice = appendEntry(once, "error", "second", { status: 500 });
    expect(twice.map((e) => [e.level, e.message, e.details])).toEqual([
      ["info", "first", undefined],
      ["error", "second", { status: 500 }],
    ]);
    expect("details" in twice[0]).toBe(false);
    expect(twice[0].id).not.toBe(twice[1].id);
    expect(twice[0].id).toMatch(/^[0-9a-f-]{36}$/);
    expect(once).toHaveLength(1);
  });
});
