import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { base64Url, challengeFor, makeVerifier } from "./pkce";

describe("pkce", () => {
  it("uses unpadded Base64url", () => {
    expect(base64Url(new Uint8Array([0xfb, 0xff, 0xfe]))).toBe("-__-");
    expect(base64Url(new Uint8Array([1]))).toBe("AQ");
  });

  it("makes a 43-character verifier from 32 random bytes", () => {
    expect(makeVerifier()).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it("derives the S256 challenge: the Base64url SHA-256 of the verifier", async () => {
    const verifier = makeVerifier();
    const expected = createHash("sha256").update(verifier).digest("base64url");
    expect(await challengeFor(verifier)).toBe(expected);
  });
});
