import { describe, expect, it } from "vitest";
import { laidOutValue } from "./laidOutFrame";

const MARK = (n: number) => `{"\\u0000longText":${n}}`;
/** The bytes of a frame laid out as the window serves it: texts, the rest, and its sizes line. */
function laidOut(rest: string, ...texts: string[]): Uint8Array {
  const encoder = new TextEncoder();
  const parts = [...texts.map((text) => encoder.encode(text)), encoder.encode(rest)];
  const sizes = encoder.encode(`\n${JSON.stringify([parts.at(-1)!.length, ...parts.slice(0, -1).map((part) => part.length)])}`);
  const bytes = new Uint8Array([...parts, sizes].reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of [...parts, sizes]) bytes.set(part, (at += part.length) - part.length);
  return bytes;
}

describe("a long frame laid out for fetching", () => {
  it.each([
    ["texts put back in their places", laidOut(`{"id":1,"ok":{"body":${MARK(0)},"n":{"more":${MARK(1)}}}}`, "ünï ✓ 😀 \"q\" \\ \n", "second"), { id: 1, ok: { body: 'ünï ✓ 😀 "q" \\ \n', n: { more: "second" } } }],
    ["a text's leading byte order mark kept, and empty texts", laidOut(`{"ok":{"a":${MARK(0)},"b":${MARK(1)}}}`, "\uFEFFbom", ""), { ok: { a: "\uFEFFbom", b: "" } }],
    ["a frame with no texts taken out, newlines within it", laidOut('{"id":2,\n"ok":[1,"x"]}'), { id: 2, ok: [1, "x"] }],
  ])("%s", (_, bytes, value) => {
    expect(laidOutValue(bytes)).toEqual(value);
  });

  it.each([
    ["no sizes line", new TextEncoder().encode('{"id":1}')],
    ["sizes that do not add up", new TextEncoder().encode('xyz{"id":1}\n[8,2]')],
    ["a rest that is no JSON", laidOut("{nope")],
    ["a sizes line that is no list of sizes", new TextEncoder().encode('{"id":1}\n{"a":8}')],
  ])("refuses %s", (_, bytes) => {
    expect(() => laidOutValue(bytes)).toThrow();
  });
});
