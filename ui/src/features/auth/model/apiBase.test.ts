import { describe, expect, it } from "vitest";
import { checkApiBase } from "./apiBase";

describe("checkApiBase", () => {
  it.each([
    ["https://api.example.test/api/v1", "https://api.example.test/api/v1"],
    ["https://api.example.test/api/v1/", "https://api.example.test/api/v1"],
    ["http://127.0.0.1:4100/api/v1", "http://127.0.0.1:4100/api/v1"],
    ["http://127.8.0.2/api/v1", "http://127.8.0.2/api/v1"],
    ["http://localhost:9/api/v1", "http://localhost:9/api/v1"],
    ["http://[::1]:9/api/v1", "http://[::1]:9/api/v1"],
  ])("accepts %s", (text, base) => {
    expect(checkApiBase(text)).toEqual({ ok: true, base });
  });

  it.each([
    "http://api.example.test/api/v1",
    "http://127.0.0.1.example.test/api/v1",
    "http://10.0.0.1/api/v1",
    "ftp://127.0.0.1/api/v1",
    "file:///etc/passwd",
    "ws://127.0.0.1/api",
  ])("refuses %s", (text) => {
    const check = checkApiBase(text);
    expect(check.ok).toBe(false);
  });

  it("refuses a text that is no URL", () => {
    expect(checkApiBase("not a url")).toEqual({ ok: false, error: "The cloud service address is not a valid URL: not a url" });
  });
});
