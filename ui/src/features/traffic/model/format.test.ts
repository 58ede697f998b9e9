import { describe, expect, it } from "vitest";
import { formatSize, formatTime, inspectorStatusTone, methodTone, shortContentType, statusTone } from "./format";

describe("formats", () => {
  it.each([
    [0, "-"],
    [-5, "-"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [1024 * 1024, "1.0 MB"],
    [5.25 * 1048576, "5.3 MB"],
  ])("size %d reads %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([
    [0, "-"],
    [1, "1 ms"],
    [999, "999 ms"],
    [1000, "1.00 s"],
    [1234, "1.23 s"],
    [65_432, "65.43 s"],
  ])("time %d reads %s", (ms, text) => {
    expect(formatTime(ms)).toBe(text);
  });

  it.each([
    ["application/json; charset=utf-8", "application/json"],
    ["text/html", "text/html"],
    [null, "-"],
    ["", "-"],
  ])("content type %s reads %s", (type, text) => {
    expect(shortContentType(type)).toBe(text);
  });

  it.each([
    ["GET", "get"],
    ["CONNECT", "connect"],
    ["PROPFIND", "other"],
    ["get", "other"],
  ])("method %s has the tone %s", (method, tone) => {
    expect(methodTone(method)).toBe(tone);
  });

  it.each([
    [200, "success", "success"],
    [304, "redirect", "other"],
    [404, "client", "failure"],
    [503, "server", "failure"],
    [101, "other", "other"],
    [0, "other", "other"],
    [null, "other", "other"],
  ] as const)("status %s: list %s, inspector %s", (status, list, inspector) => {
    expect(statusTone(status)).toBe(list);
    expect(inspectorStatusTone(status)).toBe(inspector);
  });
});
