import { describe, expect, it } from "vitest";
import { candidateDetail, CREATE_BOOST, replacementRange, stillCompleting, typedReference, variableCandidates } from "./variableCompletion";
import { scopeMap } from "./scopeMapFixture";

describe("the reference typed before the cursor", () => {
  it.each([
    ["{{", { from: 0, name: "" }],
    ['{"a": "{{ho', { from: 7, name: "ho" }],
    ["{{api.v2-key_1", { from: 0, name: "api.v2-key_1" }],
    ["{{a}} {{b", { from: 6, name: "b" }],
    ["{", null],
    ["{{a b", null],
    ["{{a}", null],
    ["{{ a", null],
    ["{{a(", null],
  ])("%j → %j", (text, expected) => {
    expect(typedReference(text)).toEqual(expected);
  });

  it.each([
    ["{{ab", "ab", true],
    ["{{ab}", "ab", true],
    ["{{ab}}", "ab", true],
    ["{{ab}}}", "ab", false],
    ["{{abc", "ab", false],
    ["{{a", "ab", false],
    ["{{ab ", "ab", false],
  ])("the list for %j, begun as %j, stays: %s", (text, typed, expected) => {
    expect(stillCompleting(text, typed)).toBe(expected);
  });
});

describe("candidates", () => {
  const variables = scopeMap({
    host: ["api.test"],
    token: ["s3cr3t", true],
    empty: [""],
    long: ["abcdefghijklmnopqrstuvwxyz0123456789"],
    exact30: ["abcdefghijklmnopqrstuvwxyz0123"],
  });

  it("lists every variable in map order with its detail", () => {
    expect(variableCandidates(variables, "", false)).toEqual([
      { label: "{{host}}", displayLabel: "host", type: "variable", detail: "api.test" },
      { label: "{{token}}", displayLabel: "token", type: "variable", detail: "••••••••" },
      { label: "{{empty}}", displayLabel: "empty", type: "variable", detail: "empty string" },
      { label: "{{long}}", displayLabel: "long", type: "variable", detail: "abcdefghijklmnopqrstuvwxyz0123..." },
      { label: "{{exact30}}", displayLabel: "exact30", type: "variable", detail: "abcdefghijklmnopqrstuvwxyz0123" },
    ]);
  });

  it.each([
    ["a secret shows the mask, never its value", "hunter2", true, "••••••••"],
    ["an empty secret is masked too", "", true, "••••••••"],
    ["31 characters are cut at 30", "x".repeat(31), false, `${"x".repeat(30)}...`],
  ])("%s", (_case, value, secret, expected) => {
    expect(candidateDetail(value, secret)).toBe(expected);
  });

  it("adds the create candidate last, ranked far down, for a name no variable has", () => {
    const candidates = variableCandidates(variables, "newKey", true);
    expect(candidates.at(-1)).toEqual({
      label: "{{newKey}}",
      displayLabel: 'Create global variable "newKey"',
      type: "text",
      detail: "new",
      boost: CREATE_BOOST,
      create: "newKey",
    });
    expect(CREATE_BOOST).toBe(-99);
    expect(candidates).toHaveLength(6);
  });

  it.each([
    ["no create callback", "newKey", false],
    ["an empty name", "", true],
    ["a name that exists", "host", true],
    ["a name that exists in another case", "HOST", true],
  ])("offers no create candidate for %s", (_case, typed, canCreate) => {
    expect(variableCandidates(variables, typed, canCreate).some((c) => c.create !== undefined)).toBe(false);
  });

  it("offers only the create candidate when the map is empty", () => {
    expect(variableCandidates(scopeMap({}), "a.b", true).map((c) => c.label)).toEqual(["{{a.b}}"]);
  });
});

describe("what choosing a candidate replaces", () => {
  it.each([
    ["a closing pair right after the cursor is taken along", "}}", { from: 3, to: 9 }],
    ["nothing after the cursor", "", { from: 3, to: 7 }],
    ["a single brace is left alone", "} x", { from: 3, to: 7 }],
    ["closing braces further on are left alone", " }}", { from: 3, to: 7 }],
  ])("%s", (_case, after, expected) => {
    expect(replacementRange(after, 3, 7)).toEqual(expected);
  });
});
