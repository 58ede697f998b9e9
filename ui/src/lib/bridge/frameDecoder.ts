// Frames from the back end, decoded and handed on in the order they came. A large one (an answer
// carrying a body of megabytes) is parsed in a worker, so the page keeps drawing and answering
// input meanwhile; the frames behind it wait for it.
import type { ParsedFrame } from "./carrier";
import { classifyFrame, parseIncoming, type IncomingFrame } from "./frames";

/** Frames longer than this (characters) are parsed off the page's thread. */
export const LARGE_FRAME_CHARS = 1 << 20;

/** Parses a JSON text elsewhere; rejects when it does not parse. */
export type ParseElsewhere = (text: string) => Promise<unknown>;

interface Slot {
  done: boolean;
  frame: IncomingFrame | null;
}

/**
 * Gives the function that takes each frame, as text or as its carrier parsed it. Frames that are
 * not known frames are dropped. Without `parseElsewhere` every text is parsed at once.
 */
export function frameDecoder(deliver: (frame: IncomingFrame) => void, parseElsewhere: ParseElsewhere | null): (frame: string | ParsedFrame) => void {
  const waiting: Slot[] = [];

  const drain = () => {
    while (waiting.length > 0 && waiting[0].done) {
      const { frame } = waiting.shift()!;
      if (frame) deliver(frame);
    }
  };

  const decodeNow = (frame: string | ParsedFrame) => (typeof frame === "string" ? parseIncoming(frame) : classifyFrame(frame.parsed));

  return (text) => {
    const large = parseElsewhere !== null && typeof text === "string" && text.length > LARGE_FRAME_CHARS;
    if (!large && waiting.length === 0) {
      const frame = decodeNow(text);
      if (frame) deliver(frame);
      return;
    }
    const slot: Slot = { done: !large, frame: large ? null : decodeNow(text) };
    waiting.push(slot);
    if (!large) return;
    parseElsewhere(text as string)
      .then(classifyFrame, () => null)
      .then((frame) => {
        slot.frame = frame;
        slot.done = true;
        drain();
      });
  };
}
