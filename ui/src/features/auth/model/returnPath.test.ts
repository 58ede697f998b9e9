import { describe, expect, it } from "vitest";
import { returnPath } from "./returnPath";

describe("returnPath", () => {
  it.each([
    [{ from: { pathname: "/settings", search: "?a=1", hash: "" } }, "/settings?a=1"],
    [{ from: { pathname: "/" } }, "/"],
    [null, "/"],
    [{}, "/"],
    [{ from: { pathname: "//evil.example/x" } }, "/"],
    [{ from: { pathname: "https://evil.example/" } }, "/"],
    [{ from: "x" }, "/"],
  ])("%j gives %s", (state, expected) => {
    expect(returnPath(state)).toBe(expected);
  });
});
