import { describe, expect, it } from "vitest";
import { reformatJson, validateJson } from "./jsonText";

function parserMessage(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error(`${text} parses`);
}

describe("JSON validity", () => {
  it.each(["", "   \n\t", '{"a": 1}', "[1, 2]", '"{{token}}"', '{"id": "{{id}}"}'])("%j is valid", (text) => {
    expect(validateJson(text)).toEqual({ valid: true });
  });

  it.each(['{"a": 1,}', "{{token}}", '{"id": {{id}}}', "{"])("%j is invalid with the parser's message", (text) => {
    const result = validateJson(text);
    expect(result).toEqual({ valid: false, message: parserMessage(text) });
  });
});

describe("Beautify and Minify", () => {
  it.each([
    ["empty text beautifies to {}", "", true, "{}"],
    ["blank text minifies to {}", "  ", false, "{}"],
    ["pretty form with two spaces", '{"a":[1,{"b":null}]}', true, '{\n  "a": [\n    1,\n    {\n      "b": null\n    }\n  ]\n}'],
    ["compact form", '{\n  "a": [ 1, 2 ],\n  "s": "x y"\n}', false, '{"a":[1,2],"s":"x y"}'],
    ["references inside strings survive", '{ "t": "{{token}}" }', false, '{"t":"{{token}}"}'],
  ])("%s", (_case, text, pretty, expected) => {
    expect(reformatJson(text, pretty)).toBe(expected);
  });

  it.each([true, false])("gives null for text that does not parse (pretty: %s)", (pretty) => {
    expect(reformatJson('{"id": {{id}}}', pretty)).toBeNull();
  });
});
