// The back end drops live events ("mock://log", "proxy://session", ...) that this page cannot
// read fast enough, and says so once per episode with "events-dropped". The counts add up until
// the user dismisses the notice.
import { z } from "zod";
import { subscription } from "@/lib/bridge/bridge";
import { listenChecked, type BridgeCalls } from "@/lib/wire";

const droppedEventsSchema = z.object({ count: z.number().int().positive() });

export interface DroppedEvents {
  /** Events dropped since the notice was last dismissed. */
  total(): number;
  add(count: number): void;
  dismiss(): void;
  subscribe(onChange: () => void): () => void;
}

export function createDroppedEvents(): DroppedEvents {
  let total = 0;
  const watchers = new Set<() => void>();
  const changed = () => watchers.forEach((watcher) => watcher());
  return {
    total: () => total,
    add(count) {
      total += count;
      changed();
    },
    dismiss() {
      if (total === 0) return;
      total = 0;
      changed();
    },
    subscribe(onChange) {
      watchers.add(onChange);
      return () => watchers.delete(onChange);
    },
  };
}

/** Feeds every "events-dropped" notice into `store`; gives back a function that stops it. */
export function watchDroppedEvents(store: DroppedEvents, via?: Pick<BridgeCalls, "listen">): () => void {
  const listening = listenChecked("events-dropped", droppedEventsSchema, (message) => store.add(message.payload.count), via);
  return subscription("events-dropped", listening);
}

/** "1 live event was dropped ..." / "1,234 live events were dropped ..." */
export function droppedEventsMessage(total: number): string {
  const count = total.toLocaleString("en-US");
  return total === 1
    ? "The page fell behind and 1 live event was dropped."
    : `The page fell behind and ${count} live events were dropped.`;
}

export const droppedEvents = createDroppedEvents();
