import { describe, expect, it } from "vitest";
import { portFromField } from "./port";

describe("the port field", () => {
  it.each([
    ["9090", 9090],
    [" 8080 ", 8080],
    ["", 8888],
    ["abc", 8888],
    ["12.5", 8888],
    ["-1", 8888],
  ])("%j gives %d", (text, port) => {
    expect(portFromField(text)).toBe(port);
  });
});
