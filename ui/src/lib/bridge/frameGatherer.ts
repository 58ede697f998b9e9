// Frames the socket worker hands to the page: one at a time while they come one at a time, so an
// answer waits for nothing; in a flood (thousands of log events a second), those of each few
// milliseconds in one message, so the page takes one task for many frames and not one for each.

/** How long frames are gathered once one has just been handed on. */
export const GATHER_MS = 4;

export interface FrameGatherer<F> {
  push(frame: F): void;
  /** Hands on what waits now (before a message that must come after it). */
  flush(): void;
}

export function frameGatherer<F>(post: (frames: F[]) => void, windowMs = GATHER_MS): FrameGatherer<F> {
  let waiting: F[] = [];
  let window: ReturnType<typeof setTimeout> | null = null;

  const flush = () => {
    if (waiting.length === 0) return;
    const frames = waiting;
    waiting = [];
    post(frames);
  };
  // A window stays open while frames keep coming; the first one after a quiet window goes at once.
  const open = () => {
    window = setTimeout(() => {
      window = null;
      if (waiting.length === 0) return;
      flush();
      open();
    }, windowMs);
  };

  return {
    push(frame) {
      if (window !== null) {
        waiting.push(frame);
        return;
      }
      post([frame]);
      open();
    },
    flush,
  };
}
