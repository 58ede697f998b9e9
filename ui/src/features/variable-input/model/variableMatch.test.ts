import { describe, expect, it } from "vitest";
import type { VariableScopeMap } from "@/features/variables";
import { candidateNames, findVariableMatch, insertVariable, moveHighlight, offersCreate } from "./variableMatch";

const entry = (value: string) => ({ value, folderId: "global", id: value, source: "global" as const, secret: false });
const variables: VariableScopeMap = {
  baseUrl: entry("https://x"),
  userId: entry("7"),
  "a.b": entry("dot"),
  "x-y": entry("dash"),
  "(": entry("paren"),
  BASEPATH: entry("/v1"),
};

describe("findVariableMatch", () => {
  it.each([
    ["{{", 2, { start: 0, end: 2, typed: "" }],
    ["https://{{base", 14, { start: 8, end: 14, typed: "base" }],
    ["{{user_id-2", 11, { start: 0, end: 11, typed: "user_id-2" }],
    ["{{a}} {{b", 9, { start: 6, end: 9, typed: "b" }],
    ["{{baseUrl}}", 5, { start: 0, end: 5, typed: "bas" }],
    ["x{{{", 4, { start: 2, end: 4, typed: "" }],
  ])("%j with the caret at %i matches", (text, caret, expected) => {
    expect(findVariableMatch(text, caret)).toEqual(expected);
  });

  it.each([
    ["a dot ends the name", "{{a.", 4],
    ["a blank ends the name", "{{a b", 5],
    ["a single brace", "{base", 5],
    ["caret before the braces", "{{base", 1],
    ["closed reference", "{{base}}", 8],
    ["no caret", "{{", null],
  ])("%s: no match", (_, text, caret) => {
    expect(findVariableMatch(text, caret)).toBeNull();
  });
});

describe("candidateNames", () => {
  it.each([
    ["", ["baseUrl", "userId", "a.b", "x-y", "(", "BASEPATH"]],
    ["base", ["baseUrl", "BASEPATH"]],
    ["URL", ["baseUrl"]],
    ["-", ["x-y"]],
    ["zzz", []],
  ])("typed %j gives %j in map order", (typed, expected) => {
    expect(candidateNames(variables, typed)).toEqual(expected);
  });

  it("takes regex characters in names literally", () => {
    const tricky: VariableScopeMap = { "a.b": entry("1"), axb: entry("2"), "(": entry("3"), "[x": entry("4") };
    expect(candidateNames(tricky, "a")).toEqual(["a.b", "axb"]);
    expect(candidateNames({ ...tricky, "a*": entry("5") }, "")).toHaveLength(5);
  });
});

describe("offersCreate", () => {
  it.each([
    ["", true, false, "braces alone"],
    ["newName", true, true, "a name nobody has"],
    ["USERID", true, false, "an existing name in another case"],
    ["userId", true, false, "an existing name"],
    ["user", true, true, "a part of an existing name"],
    ["newName", false, false, "no create callback"],
  ])("typed %j (callback %s) gives %s: %s", (typed, canCreate, expected) => {
    expect(offersCreate(variables, typed, canCreate)).toBe(expected);
  });
});

describe("insertVariable", () => {
  it.each([
    ["typing at the end", "{{ba", 4, "baseUrl", "{{baseUrl}}", 11],
    ["inside a URL", "https://{{ba/users", 12, "baseUrl", "https://{{baseUrl}}/users", 19],
    ["caret inside an existing reference", "{{us}}x", 4, "userId", "{{userId}}x", 10],
    ["caret after the first letters of a longer name", "{{usxyz}} tail", 4, "userId", "{{userId}} tail", 10],
    ["rest of the name without braces", "{{usxyz tail", 4, "userId", "{{userId}} tail", 10],
    ["only one closing pair goes", "{{u}}}}", 3, "userId", "{{userId}}}}", 10],
    ["a name with punctuation", "{{a", 3, "a.b", "{{a.b}}", 7],
    ["nothing typed", "pre {{ post", 6, "x-y", "pre {{x-y}} post", 11],
  ])("%s", (_, text, caret, name, expected, expectedCaret) => {
    const match = findVariableMatch(text, caret)!;
    expect(insertVariable(text, match, name)).toEqual({ text: expected, caret: expectedCaret });
  });
});

describe("moveHighlight", () => {
  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 2],
    [0, -1, 3, 0],
    [1, -1, 3, 0],
    [0, 1, 1, 0],
    [0, 1, 0, 0],
  ])("from %i by %i among %i rows gives %i", (current, step, count, expected) => {
    expect(moveHighlight(current, step, count)).toBe(expected);
  });
});
