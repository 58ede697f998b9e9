import { describe, expect, it } from "vitest";
import { colourPieces, tokenRanges, type Piece } from "./highlight";

const coloured = (pieces: Piece[]) => pieces.filter((piece) => typeof piece !== "string").map((piece) => [piece.kind, piece.text]);
const joined = (pieces: Piece[]) => pieces.map((piece) => (typeof piece === "string" ? piece : piece.text)).join("");

describe("colouring JSON", () => {
  it("tells keys, strings, booleans, null and numbers apart", () => {
    const text = '{\n  "name" : "a:b",\n  "ok": true,\n  "off": false,\n  "none": null,\n  "n": -1.5e+3,\n  "i": 42\n}';
    expect(coloured(colourPieces(text, "json"))).toEqual([
      ["key", '"name"'],
      ["string", '"a:b"'],
      ["key", '"ok"'],
      ["boolean", "true"],
      ["key", '"off"'],
      ["boolean", "false"],
      ["key", '"none"'],
      ["null", "null"],
      ["key", '"n"'],
      ["number", "-1.5e+3"],
      ["key", '"i"'],
      ["number", "42"],
    ]);
  });

  it("keeps escaped quotes inside one string", () => {
    expect(coloured(colourPieces('["say \\"hi\\"", "\\u0041"]', "json"))).toEqual([
      ["string", '"say \\"hi\\""'],
      ["string", '"\\u0041"'],
    ]);
  });
});

describe("colouring markup", () => {
  it("colours tags, attribute names, the equals sign, quoted values and comments", () => {
    const text = '<!-- note --><a href="/x" data-id="1">Link &amp; text</a><br/>';
    expect(coloured(colourPieces(text, "html"))).toEqual([
      ["comment", "<!-- note -->"],
      ["tag", "<a"],
      ["attribute", "href"],
      ["punctuation", "="],
      ["string", '"/x"'],
      ["attribute", "data-id"],
      ["punctuation", "="],
      ["string", '"1"'],
      ["tag", ">"],
      ["tag", "</a"],
      ["tag", ">"],
      ["tag", "<br"],
      ["tag", "/>"],
    ]);
  });

  it("leaves a lone less-than sign and an unclosed comment alone", () => {
    expect(coloured(colourPieces("1 < 2 and <!-- open", "xml"))).toEqual([["comment", "<!-- open"]]);
  });
});

describe("pieces", () => {
  it.each([
    ["json", '{"<img src=x onerror=alert(1)>": "</script><script>alert(1)</script>"}'],
    ["html", '<img src=x onerror=alert(1)><script>alert("x")</script><p a=\'1\' b>&lt;</p>'],
    ["xml", '<?xml version="1.0"?><a b="c"><![CDATA[ <x> ]]></a>'],
    ["text", "<b>bold</b> & more"],
  ] as const)("put the %s text back together unchanged", (language, text) => {
    expect(joined(colourPieces(text, language))).toBe(text);
  });

  it("leave plain text uncoloured", () => {
    expect(colourPieces('{"a": 1}', "text")).toEqual(['{"a": 1}']);
  });
});

describe("token ranges", () => {
  it("place each coloured piece at its offsets in the text, across line ends", () => {
    const text = '<!-- one\ntwo -->\n<a href="x">';
    const ranges = tokenRanges(colourPieces(text, "html"));
    expect(ranges.map(({ from, to, kind }) => [kind, text.slice(from, to)])).toEqual([
      ["comment", "<!-- one\ntwo -->"],
      ["tag", "<a"],
      ["attribute", "href"],
      ["punctuation", "="],
      ["string", '"x"'],
      ["tag", ">"],
    ]);
  });

  it("give none for plain text", () => {
    expect(tokenRanges(colourPieces("a\nb", "text"))).toEqual([]);
  });
});
