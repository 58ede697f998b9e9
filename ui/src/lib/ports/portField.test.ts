import { describe, expect, it } from "vitest";
import { readPortField } from "./portField";

describe("a typed port", () => {
  it.each<[string, boolean, string, number | null]>([
    ["8080", false, "8080", 8080],
    ["-5", false, "5", 5],
    ["1e3", false, "13", 13],
    [" 4 000 ", false, "4000", 4000],
    ["", false, "", null],
    ["", true, "", null],
    ["0", false, "0", null],
    ["0", true, "0", 0],
    ["04000", false, "4000", 4000],
    ["000", true, "0", 0],
    ["65535", false, "65535", 65535],
    ["65536", false, "65536", null],
    ["70000", true, "70000", null],
    ["99999999999999999999", false, "99999999999999999999", null],
  ])("%j (0 allowed: %s) shows %j and is port %s", (typed, allowZero, text, port) => {
    const reading = readPortField(typed, { allowZero });
    expect(reading).toMatchObject({ text, port });
    expect(reading.error).toBe(port === null ? `Enter a port from ${allowZero ? 0 : 1} to 65535.` : null);
  });
});
