// Collects every captured session from the moment the application opens, whichever view is shown.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import type { StoreApi } from "zustand/vanilla";
import { useStore } from "zustand";
import { onSessionEnd, onSessionStart } from "../api/proxyCommands";
import type { Feed } from "../model/feed";
import type { SessionSummary } from "../model/records";
import { createFeedStore, type FeedState } from "./feedStore";

const FeedContext = createContext<StoreApi<FeedState> | null>(null);

export function TrafficProvider({ children }: { children: ReactNode }) {
  const [store] = useState(() => createFeedStore());
  useEffect(() => {
    const { receive } = store.getState();
    const stopStarts = onSessionStart((session) => receive("start", session));
    const stopEnds = onSessionEnd((session) => receive("end", session));
    return () => {
      stopStarts();
      stopEnds();
    };
  }, [store]);
  return <FeedContext.Provider value={store}>{children}</FeedContext.Provider>;
}

function useFeedStore(): StoreApi<FeedState> {
  const store = useContext(FeedContext);
  if (!store) throw new Error("useTraffic must be used within a TrafficProvider");
  return store;
}

export interface TrafficValue {
  sessions: readonly SessionSummary[];
  clearStoredSessions(): void;
}

export function useTraffic(): TrafficValue {
  const store = useFeedStore();
  const sessions = useStore(store, (state) => state.feed.sessions);
  const clearStoredSessions = useStore(store, (state) => state.clear);
  return { sessions, clearStoredSessions };
}

/** The whole feed, for lookups by id. */
export function useFeed(): Feed {
  return useStore(useFeedStore(), (state) => state.feed);
}
