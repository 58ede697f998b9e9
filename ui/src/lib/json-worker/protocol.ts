// The messages between the page and its JSON worker. Texts cross in pieces, each message its own
// task on the receiving thread, so no single copy of a text of megabytes holds the page.

/** Characters in one piece of a text. */
export const PIECE_CHARS = 4 << 20;

export type JsonJob = { id: number; kind: "parse" | "pretty"; piece: string; last: boolean };
export type JsonReply = { id: number; value: unknown } | { id: number; piece: string; last: boolean } | { id: number; failed: true };

/** The pieces of a text, at least one. */
export function pieces(text: string): string[] {
  const cut: string[] = [];
  for (let start = 0; start < text.length || cut.length === 0; start += PIECE_CHARS) cut.push(text.slice(start, start + PIECE_CHARS));
  return cut;
}
