// High-rate event streams ("proxy://session", "mock://log", "ws-event", stream chunks) are queued
// and handed to the store in one batch per animation frame, so a burst of thousands of events
// costs one store update and one render, not thousands.

/** Runs `flush` once, later; gives a function that cancels it. */
export type Scheduler = (flush: () => void) => () => void;

/** How long a batch may wait when the page is hidden and animation frames stop. */
export const HIDDEN_PAGE_FLUSH_MS = 250;

/**
 * The next animation frame, or a timer when no frame comes (a hidden page gets none), whichever
 * is first.
 */
export const nextFrameOrTimer: Scheduler = (flush) => {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    cancel();
    flush();
  };
  const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(once) : null;
  const timer = setTimeout(once, HIDDEN_PAGE_FLUSH_MS);
  const cancel = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  return () => {
    done = true;
    cancel();
  };
};

export interface FrameBatcher<E> {
  /** Queues one event; the batch it joins is applied at the next frame. */
  push(event: E): void;
  /** Applies what is queued now (before a read that must see every event, say). */
  flush(): void;
  /** Drops what is queued and stops; later pushes are ignored. */
  dispose(): void;
  /** Events waiting for the next batch. */
  readonly pending: number;
}

/**
 * Collects events and calls `apply` with all of them, in arrival order, once per scheduled
 * flush. `apply` usually ends in one zustand `setState`.
 */
export function createFrameBatcher<E>(apply: (events: E[]) => void, schedule: Scheduler = nextFrameOrTimer): FrameBatcher<E> {
  let queue: E[] = [];
  let cancelScheduled: (() => void) | null = null;
  let disposed = false;

  const flush = () => {
    cancelScheduled?.();
    cancelScheduled = null;
    if (queue.length === 0) return;
    const batch = queue;
    queue = [];
    apply(batch);
  };

  return {
    push(event) {
      if (disposed) return;
      queue.push(event);
      cancelScheduled ??= schedule(flush);
    },
    flush,
    dispose() {
      disposed = true;
      cancelScheduled?.();
      cancelScheduled = null;
      queue = [];
    },
    get pending() {
      return queue.length;
    },
  };
}
