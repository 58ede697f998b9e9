import { describe, expect, it } from "vitest";
import { maskSecrets, maskSecretsIn } from "./secrets";

describe("masking secret values", () => {
  it.each([
    ["every occurrence", "a=tok&b=tok", ["tok"], "a=••••••&b=••••••"],
    ["the longer value first, so none is left half shown", "abcdef", ["abc", "abcdef"], "••••••"],
    ["empty secrets change nothing", "text", [""], "text"],
  ])("in a text: %s", (_, text, secrets, expected) => {
    expect(maskSecrets(text, secrets)).toBe(expected);
  });

  it("reaches every text of a structured value, keys included, and keeps other values", () => {
    const details = { url: "https://x/?k=tok", headers: [{ key: "tok", value: "Bearer tok", enabled: true }], size: 3, body: null };
    expect(maskSecretsIn(details, ["tok"])).toEqual({
      url: "https://x/?k=••••••",
      headers: [{ key: "••••••", value: "Bearer ••••••", enabled: true }],
      size: 3,
      body: null,
    });
  });
});
