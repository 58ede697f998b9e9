import type { Unlisten } from "./client";

/**
 * A stop function for a listener that is still being set up: stopping before the back end has
 * answered unlistens as soon as it does, so no event arrives after the caller stopped.
 */
export function subscription(event: string, listening: Promise<Unlisten>): () => void {
  let stopped = false;
  let unlisten: Unlisten | null = null;
  listening.then(
    (stop) => {
      unlisten = stop;
      if (stopped) void stop();
    },
    (error: unknown) => console.error(`Failed to listen for ${event}:`, error),
  );
  return () => {
    stopped = true;
    void unlisten?.();
  };
}
