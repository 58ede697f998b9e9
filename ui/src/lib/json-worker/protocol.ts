// The messages between the page and its JSON worker. Texts cross in pieces, each message its own
// task on the receiving thread, so no single copy of a text of megabytes holds the page. A frame
// the worker can fetch itself crosses not at all: only its address does.

/** Characters in one piece of a text. */
export const PIECE_CHARS = 1 << 20;

/** `upTo`: of a re-indented text, only the first this many characters come back. */
export type JsonJob =
  | { id: number; kind: "parse"; piece: string; last: boolean }
  | { id: number; kind: "pretty"; piece: string; last: boolean; upTo: number }
  | { id: number; kind: "fetch"; address: string };
/**
 * The last piece of a text carries the whole text's `length`. A parsed value's long texts come
 * ahead of it, in pieces of their own (see longTexts).
 */
export type JsonReply =
  | { id: number; value: unknown }
  | { id: number; piece: string; last: boolean; length?: number }
  | { id: number; longText: string; last: boolean }
  | { id: number; failed: true };

/** The pieces of a text, at least one. */
export function pieces(text: string): string[] {
  const cut: string[] = [];
  for (let start = 0; start < text.length || cut.length === 0; start += PIECE_CHARS) cut.push(text.slice(start, start + PIECE_CHARS));
  return cut;
}
