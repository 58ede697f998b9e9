import { describe, expect, it } from "vitest";
import { prettyHead } from "./prettyHead";

// Parsed, as the values written are: numbers and keys as JSON gives them.
const VALUES: [string, string][] = [
  ["nested objects and arrays, empty ones among them", '{"a":[1,{"b":[],"c":{}},[[]]],"d":{"e":{"f":null}},"g":[true,false]}'],
  ["texts that need escapes, beyond the basic plane included", '{"q\\"k":"line\\nnext\\t\\u0001 ✓ 😀 \\\\ \\u2028","\\u0000":""}'],
  ["numbers JSON writes its own way", "[-0, 1e21, 1E-7, 0.10, 12.50, 123456789012345678901234567890]"],
  ["keys that are array indexes come first, as parsed", '{"b":1,"2":2,"1":3,"a":{"10":0,"9":1}}'],
  ["a repeated key keeps its first place and its last value", '{"a":1,"b":2,"a":3}'],
  ["a value that is no object", '"just a text"'],
  ["an array of rows", JSON.stringify(Array.from({ length: 50 }, (_, id) => ({ id, name: `row ${id}`, tags: ["x"] })))],
];

describe("the start of a value written with indentation, and the whole length", () => {
  it.each(VALUES)("%s: as JSON.stringify writes it, cut anywhere", (_, text) => {
    const value = JSON.parse(text);
    const whole = JSON.stringify(value, null, 2);
    for (const upTo of [0, 1, 7, Math.floor(whole.length / 2), whole.length - 1, whole.length, whole.length + 5, Infinity]) {
      expect(prettyHead(value, upTo)).toEqual({ head: whole.slice(0, upTo), length: whole.length });
    }
  });

});
