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

  // The frame now, or the promise of its parsed value.
  const decode = (frame: string | ParsedFrame): IncomingFrame | null | Promise<unknown> => {
    if (typeof frame !== "string") return "parsing" in frame ? frame.parsing : classifyFrame(frame.parsed);
    if (parseElsewhere !== null && frame.length > LARGE_FRAME_CHARS) return parseElsewhere(frame);
    return parseIncoming(frame);
  };

  return (text) => {
    const decoded = decode(text);
    const later = decoded instanceof Promise;
    if (!later && waiting.length === 0) {
      if (decoded) deliver(decoded);
      return;
    }
    const slot: Slot = { done: !later, frame: later ? null : decoded };
    waiting.push(slot);
    if (!later) return;
    decoded.then(classifyFrame, () => null).then((frame) => {
      slot.frame = frame;
      slot.done = true;
      drain();
    });
  };
}
