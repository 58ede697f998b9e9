import { describe, expect, it } from "vitest";
import { frameDecoder, LARGE_FRAME_CHARS } from "./frameDecoder";
import type { IncomingFrame } from "./frames";

/** Parses elsewhere when the test says so: each large text waits for `finish` by hand. */
function heldParser() {
  const held: Array<{ text: string; finish: (fails?: boolean) => void }> = [];
  const parse = (text: string) =>
    new Promise<unknown>((resolve, reject) => held.push({ text, finish: (fails) => (fails ? reject(new Error("bad")) : resolve(JSON.parse(text))) }));
  return { parse, held };
}

const answer = (id: number, padding = 0) => JSON.stringify({ id, ok: "x".repeat(padding) });
const settle = () => new Promise((done) => setTimeout(done, 0));

describe("the frame decoder", () => {
  it("hands small frames on at once and drops unknown ones", () => {
    const seen: IncomingFrame[] = [];
    const decode = frameDecoder((frame) => seen.push(frame), heldParser().parse);
    decode(answer(1));
    decode("not a frame");
    decode('{"event":"e","id":2,"payload":3}');
    expect(seen).toEqual([
      { kind: "ok", id: 1, value: "" },
      { kind: "event", event: "e", listenerId: 2, payload: 3 },
    ]);
  });

  it("parses a large frame elsewhere and keeps the frames behind it waiting, in order", async () => {
    const seen: number[] = [];
    const parser = heldParser();
    const decode = frameDecoder((frame) => seen.push((frame as { id: number }).id), parser.parse);
    decode(answer(1, LARGE_FRAME_CHARS));
    decode(answer(2));
    decode(answer(3, LARGE_FRAME_CHARS));
    decode(answer(4));
    expect(parser.held.map(({ text }) => JSON.parse(text).id)).toEqual([1, 3]);
    expect(seen).toEqual([]);
    // The second large frame is done first: it still waits for the first.
    parser.held[1].finish();
    await settle();
    expect(seen).toEqual([]);
    parser.held[0].finish();
    await settle();
    expect(seen).toEqual([1, 2, 3, 4]);
    decode(answer(5));
    expect(seen).toEqual([1, 2, 3, 4, 5]);
  });

  it("drops a large frame that does not parse and goes on with the next", async () => {
    const seen: number[] = [];
    const parser = heldParser();
    const decode = frameDecoder((frame) => seen.push((frame as { id: number }).id), parser.parse);
    decode(answer(1, LARGE_FRAME_CHARS));
    decode(answer(2));
    parser.held[0].finish(true);
    await settle();
    expect(seen).toEqual([2]);
  });

  it("parses every frame at once when nothing can parse elsewhere", () => {
    const seen: number[] = [];
    const decode = frameDecoder((frame) => seen.push((frame as { id: number }).id), null);
    decode(answer(1, LARGE_FRAME_CHARS));
    decode(answer(2));
    expect(seen).toEqual([1, 2]);
  });
});
