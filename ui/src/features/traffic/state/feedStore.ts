// The session feed's store. Events reach it in one batch per animation frame, so that a burst of
// sessions costs one update of the page, not one per session.
import { createStore, type StoreApi } from "zustand/vanilla";
import { createFrameBatcher, type Scheduler } from "@/lib/stores/frameBatcher";
import { applyFeedEvents, emptyFeed, type Feed, type FeedEvent } from "../model/feed";
import type { SessionSummary } from "../model/records";

export interface FeedState {
  feed: Feed;
  receive(kind: FeedEvent["kind"], session: SessionSummary): void;
  clear(): void;
}

export function createFeedStore(schedule?: Scheduler, limit?: number): StoreApi<FeedState> {
  return createStore<FeedState>()((set, get) => {
    const batcher = createFrameBatcher<FeedEvent>((events) => set({ feed: applyFeedEvents(get().feed, events, limit) }), schedule);
    return {
      feed: emptyFeed(),
      receive: (kind, session) => batcher.push({ kind, session }),
      clear() {
        // What was queued came before the clear: applied, then emptied with the rest.
        batcher.flush();
        set({ feed: emptyFeed() });
      },
    };
  });
}
