// The window closes once whatever holds unsaved work agreed. The title bar's Close and the window
// manager's close (the shell's "window://close-requested") both come here; while one question is
// open, another close request waits for its answer instead of asking again.
import { z } from "zod";
import { subscription } from "@/lib/bridge/bridge";
import { listenChecked, type BridgeCalls } from "@/lib/wire";

/** True when the window may close now (the user agreed, or nothing is unsaved). */
export type CloseGuard = () => Promise<boolean>;

export const CLOSE_REQUESTED_EVENT = "window://close-requested";

export interface CloseRequests {
  /** The guard asked before closing; the function it gives back removes it again. */
  guard(guard: CloseGuard): () => void;
  /** Asks the guard, then runs `close` if it agreed. */
  request(close: () => Promise<void>): Promise<void>;
}

export function createCloseRequests(): CloseRequests {
  let current: CloseGuard | null = null;
  let asking: Promise<void> | null = null;
  return {
    guard(next) {
      current = next;
      return () => {
        if (current === next) current = null;
      };
    },
    request(close) {
      asking ??= (async () => {
        try {
          if (current === null || (await current())) await close();
        } finally {
          asking = null;
        }
      })();
      return asking;
    },
  };
}

export const closeRequests = createCloseRequests();

/** Feeds the shell's close requests into `requests`; gives back a function that stops it. */
export function watchCloseRequests(close: () => Promise<void>, requests: CloseRequests = closeRequests, via?: Pick<BridgeCalls, "listen">): () => void {
  const listening = listenChecked(CLOSE_REQUESTED_EVENT, z.unknown(), () => void requests.request(close).catch((error) => console.error("Failed to close the window:", error)), via);
  return subscription(CLOSE_REQUESTED_EVENT, listening);
}
