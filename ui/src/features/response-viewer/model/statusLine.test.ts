import { describe, expect, it } from "vitest";
import { formatSize, formatTime, statusLabel, statusTone, suggestsCorsProxy } from "./statusLine";

describe("the status line", () => {
  it.each([
    [0, "danger", "ERR"],
    [101, "danger", "101"],
    [200, "success", "200"],
    [299, "success", "299"],
    [300, "warning", "300"],
    [399, "warning", "399"],
    [400, "danger", "400"],
    [404, "danger", "404"],
    [503, "danger", "503"],
  ] as const)("status %i is %s and reads %s", (status, tone, label) => {
    expect(statusTone(status)).toBe(tone);
    expect(statusLabel(status)).toBe(label);
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1_500_000, "1464.8 KB"],
    [50 * 1024 * 1024, "51200.0 KB"],
  ])("a size of %i bytes reads %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it("writes the time in milliseconds without a blank", () => {
    expect(formatTime(0)).toBe("0ms");
    expect(formatTime(1234)).toBe("1234ms");
  });

  it.each([
    ["Network Error: connection refused", true],
    ["blocked by CORS policy", true],
    ["NETWORK unreachable", true],
    ["Request was cancelled by user", false],
    ["Invalid URL", false],
  ])("the error %j suggests the CORS proxy: %s", (error, hint) => {
    expect(suggestsCorsProxy(error)).toBe(hint);
  });
});
