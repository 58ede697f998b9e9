import { describe, expect, it } from "vitest";
import { splitTokenFragment } from "./bootstrap";

describe("splitTokenFragment", () => {
  it.each([
    ["#token=abc123", { token: "abc123", rest: "" }],
    ["#token=abc&x=1", { token: "abc", rest: "#x=1" }],
    ["#section", { token: null, rest: "#section" }],
    ["", { token: null, rest: "" }],
    ["#", { token: null, rest: "" }],
  ])("%s", (hash, expected) => {
    expect(splitTokenFragment(hash)).toEqual(expected);
  });
});
