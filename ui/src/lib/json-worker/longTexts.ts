// A parsed value of megabytes crosses from a worker to the page with its long texts (a response
// body, say) taken out and sent ahead in pieces, each message its own task on the page: one
// structured clone of the whole would hold the page's thread for as long as it takes to copy.
import { PIECE_CHARS, pieces } from "./protocol";

/** Objects this many levels into a value are searched for long texts: a frame's answer's fields. */
const DEPTH = 3;
const MARK = "\u0000longText";

type Mark = { [MARK]: number };
type Fields = Record<string, unknown>;

const isFields = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);

/** Calls `visit` with every object a few levels into `value`, the value itself first. */
function eachObject(value: unknown, visit: (fields: Fields) => void, depth = DEPTH): void {
  if (!isFields(value) || depth === 0) return;
  visit(value);
  for (const inner of Object.values(value)) eachObject(inner, visit, depth - 1);
}

/**
 * Takes out of `value` (changing it) each text longer than one piece among its objects' fields,
 * a few levels deep, leaving a mark in its place; gives each piece of them to `post`, in order,
 * `last` on a text's last one. Gives the value with its marks.
 */
export function takeOutLongTexts<T>(value: T, post: (piece: string, last: boolean) => void): T {
  let count = 0;
  eachObject(value, (fields) => {
    for (const [key, text] of Object.entries(fields)) {
      if (typeof text !== "string" || text.length <= PIECE_CHARS) continue;
      const cut = pieces(text);
      cut.forEach((piece, index) => post(piece, index === cut.length - 1));
      fields[key] = { [MARK]: count++ } satisfies Mark;
    }
  });
  return value;
}

/** `value` with its marks replaced (changing it) by `texts`, mark N by text N. */
export function putBackLongTexts<T>(value: T, texts: readonly string[]): T {
  if (texts.length === 0) return value;
  eachObject(value, (fields) => {
    for (const [key, inner] of Object.entries(fields)) {
      if (isFields(inner) && typeof inner[MARK] === "number") fields[key] = texts[inner[MARK]] ?? "";
    }
  });
  return value;
}

/** The receiving side: pieces as they come, then the value whose marks they fill. */
export function longTextReceiver() {
  const texts: string[] = [];
  let arriving: string[] = [];
  return {
    piece(piece: string, last: boolean) {
      arriving.push(piece);
      if (!last) return;
      texts.push(arriving.join(""));
      arriving = [];
    },
    /** The value with its marks replaced (changing it) by the texts received before it; those texts are let go. */
    putBack<T>(value: T): T {
      putBackLongTexts(value, texts);
      texts.length = 0;
      return value;
    },
  };
}
