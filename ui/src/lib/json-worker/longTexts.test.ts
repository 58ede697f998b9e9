import { describe, expect, it } from "vitest";
import { longTextReceiver, takeOutLongTexts } from "./longTexts";
import { PIECE_CHARS } from "./protocol";

const long = (fill: string, pieces: number) => fill.repeat(PIECE_CHARS * pieces - 3) + "end";

/** Sends a value across as the workers do: pieces ahead, through a structured clone, then the value. */
function across(value: unknown) {
  const messages: unknown[] = [];
  const marked = takeOutLongTexts(structuredClone(value), (piece, last) => messages.push({ piece, last }));
  const receiver = longTextReceiver();
  for (const message of structuredClone(messages) as { piece: string; last: boolean }[]) receiver.piece(message.piece, message.last);
  return { messages, marked: structuredClone(marked), back: receiver.putBack(structuredClone(marked)) };
}

describe("long texts of a parsed value crossing to the page", () => {
  it.each([
    ["an answer's body", { id: 1, ok: { status: 200, body: long("ü", 2), headers: { a: "b" } } }, 2],
    ["two texts, at different depths", { id: 2, ok: { body: long("a", 1) + "x", nested: { more: long("✓", 3) } } }, 2 + 3],
    ["a text of exactly one piece stays in its place", { id: 3, ok: { body: "p".repeat(PIECE_CHARS) } }, 0],
  ])("%s: sent in pieces of at most one piece's length, and put back whole", (_, value, pieceCount) => {
    const { messages, marked, back } = across(value);
    expect(messages).toHaveLength(pieceCount);
    expect(messages.every((message) => (message as { piece: string }).piece.length <= PIECE_CHARS)).toBe(true);
    // What crosses in one clone with the value is small, once anything went ahead.
    if (pieceCount > 0) expect(JSON.stringify(marked).length).toBeLessThan(1000);
    expect(back).toEqual(value);
  });

  it("leaves texts in arrays and deeper than an answer's fields in the value", () => {
    const value = { list: [long("l", 1) + "!"], a: { b: { c: { deep: long("d", 1) + "!" } } } };
    const { messages, back } = across(value);
    expect(messages).toHaveLength(0);
    expect(back).toEqual(value);
  });

  it("a receiver lets go of the texts it put back, so the next value gets its own", () => {
    const receiver = longTextReceiver();
    for (const body of [long("1", 1) + "1", long("2", 1) + "2"]) {
      const marked = takeOutLongTexts({ ok: { body } }, (piece, last) => receiver.piece(piece, last));
      expect(receiver.putBack(marked)).toEqual({ ok: { body } });
    }
  });
});
