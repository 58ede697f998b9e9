// Light colouring of JSON and markup as a list of pieces. The pieces are drawn as text, so a
// body's markup stays text on the page whatever it contains.
import type { CodeLanguage } from "./content";

export type TokenKind = "key" | "string" | "boolean" | "null" | "number" | "tag" | "attribute" | "punctuation" | "comment";

/** A plain run of text, or a coloured one. */
export type Piece = string | { kind: TokenKind; text: string };

class Pieces {
  readonly list: Piece[] = [];
  private plain = "";

  text(text: string): void {
    this.plain += text;
  }

  token(kind: TokenKind, text: string): void {
    if (text === "") return;
    this.endPlain();
    this.list.push({ kind, text });
  }

  done(): Piece[] {
    this.endPlain();
    return this.list;
  }

  private endPlain(): void {
    if (this.plain !== "") this.list.push(this.plain);
    this.plain = "";
  }
}

const JSON_TOKEN = /("(?:\\u[0-9a-fA-F]{4}|\\[^u]|[^\\"])*")(\s*:)?|\b(true|false)\b|\b(null)\b|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g;

function colourJson(text: string): Piece[] {
  const pieces = new Pieces();
  let last = 0;
  for (const match of text.matchAll(JSON_TOKEN)) {
    const at = match.index;
    pieces.text(text.slice(last, at));
    const [whole, string, colon, boolean, nullWord, number] = match;
    if (string !== undefined) {
      pieces.token(colon === undefined ? "string" : "key", string);
      if (colon !== undefined) pieces.text(colon);
    } else if (boolean !== undefined) pieces.token("boolean", boolean);
    else if (nullWord !== undefined) pieces.token("null", nullWord);
    else pieces.token("number", number);
    last = at + whole.length;
  }
  pieces.text(text.slice(last));
  return pieces.done();
}

const TAG_NAME = /^<\/?[A-Za-z][\w:.-]*/;
const ATTRIBUTE_NAME = /^[^\s=>/"']+/;
const QUOTED_VALUE = /^"[^"]*"/;

/** Tags with their attributes, and comments; text between tags stays plain. */
function colourMarkup(text: string): Piece[] {
  const pieces = new Pieces();
  let at = 0;
  while (at < text.length) {
    const open = text.indexOf("<", at);
    if (open === -1) break;
    pieces.text(text.slice(at, open));
    if (text.startsWith("<!--", open)) {
      const close = text.indexOf("-->", open + 4);
      const end = close === -1 ? text.length : close + 3;
      pieces.token("comment", text.slice(open, end));
      at = end;
      continue;
    }
    const name = TAG_NAME.exec(text.slice(open, open + 256));
    if (name === null) {
      pieces.text("<");
      at = open + 1;
      continue;
    }
    pieces.token("tag", name[0]);
    at = colourTagInside(text, open + name[0].length, pieces);
  }
  pieces.text(text.slice(at));
  return pieces.done();
}

/** From after the tag name up to and including its ">"; returns where the scan goes on. */
function colourTagInside(text: string, start: number, pieces: Pieces): number {
  let at = start;
  while (at < text.length) {
    const ch = text[at];
    if (ch === ">") {
      pieces.token("tag", ">");
      return at + 1;
    }
    if (ch === "/" && text[at + 1] === ">") {
      pieces.token("tag", "/>");
      return at + 2;
    }
    if (ch === "<") return at;
    const rest = text.slice(at, at + 4096);
    const quoted = ch === '"' ? QUOTED_VALUE.exec(rest) : null;
    const attribute = quoted === null ? ATTRIBUTE_NAME.exec(rest) : null;
    if (quoted) {
      pieces.token("string", quoted[0]);
      at += quoted[0].length;
    } else if (ch === "=") {
      pieces.token("punctuation", "=");
      at++;
    } else if (attribute) {
      pieces.token("attribute", attribute[0]);
      at += attribute[0].length;
    } else {
      pieces.text(ch);
      at++;
    }
  }
  return at;
}

export function colourPieces(text: string, language: CodeLanguage): Piece[] {
  if (language === "json") return colourJson(text);
  if (language === "html" || language === "xml") return colourMarkup(text);
  return [text];
}

/** A coloured stretch of the text, by character offsets. */
export interface TokenRange {
  from: number;
  to: number;
  kind: TokenKind;
}

/** Where the coloured pieces lie in the text they were cut from, in order. */
export function tokenRanges(pieces: Piece[]): TokenRange[] {
  const ranges: TokenRange[] = [];
  let at = 0;
  for (const piece of pieces) {
    if (typeof piece === "string") {
      at += piece.length;
      continue;
    }
    ranges.push({ from: at, to: at + piece.text.length, kind: piece.kind });
    at += piece.text.length;
  }
  return ranges;
}
