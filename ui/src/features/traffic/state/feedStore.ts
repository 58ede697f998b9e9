// The session feed's store. Events are queued and applied once per animation frame, so that a
// burst of sessions costs one update of the page, not one per session.
import { createStore, type StoreApi } from "zustand/vanilla";
import { applyFeedEvents, emptyFeed, type Feed, type FeedEvent } from "../model/feed";
import type { SessionSummary } from "../model/records";

export interface FeedState {
  feed: Feed;
  receive(kind: FeedEvent["kind"], session: SessionSummary): void;
  clear(): void;
}

/** Runs the flush later and gives back a way to call it off. */
export type Scheduler = (flush: () => void) => () => void;

// A hidden window gets no animation frames; the timer keeps the queue from growing meanwhile.
const HIDDEN_WINDOW_FLUSH_MS = 250;

export const frameScheduler: Scheduler = (flush) => {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    flush();
  };
  const frame = requestAnimationFrame(run);
  const timer = setTimeout(run, HIDDEN_WINDOW_FLUSH_MS);
  return () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
};

export function createFeedStore(schedule: Scheduler = frameScheduler, limit?: number): StoreApi<FeedState> {
  let queue: FeedEvent[] = [];
  let cancelFlush: (() => void) | null = null;
  return createStore<FeedState>()((set, get) => {
    const flush = () => {
      cancelFlush = null;
      const events = queue;
      queue = [];
      set({ feed: applyFeedEvents(get().feed, events, limit) });
    };
    return {
      feed: emptyFeed(),
      receive(kind, session) {
        queue.push({ kind, session });
        cancelFlush ??= schedule(flush);
      },
      clear() {
        cancelFlush?.();
        cancelFlush = null;
        queue = [];
        set({ feed: emptyFeed() });
      },
    };
  });
}
