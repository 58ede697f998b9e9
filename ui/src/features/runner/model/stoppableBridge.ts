// A run's road to the back end. Stopping cancels the request under way, so a server that never
// answers cannot hold the run, and refuses any request a script was still preparing.
import type { BridgeCalls } from "@/lib/wire";

/** The back end's own text for a cancelled request, used too for one refused before it went out. */
export const CANCELLED_TEXT = "Request was cancelled by user";

export interface StoppableBridge {
  bridge: BridgeCalls;
  stop(): void;
}

const requestIdOf = (args: Record<string, unknown>) => {
  const request = args.request as { id?: unknown } | undefined;
  return typeof request?.id === "string" ? request.id : null;
};

export function stoppableBridge(inner: BridgeCalls): StoppableBridge {
  let stopped = false;
  const inFlight = new Set<string>();
  const cancel = (requestId: string) =>
    inner.invoke("cancel_http_request", { requestId }).catch((error) => console.error("Runner: cancelling the request failed:", error));

  const invoke = async <T,>(cmd: string, args: Record<string, unknown>): Promise<T> => {
    if (cmd !== "execute_http_request") return inner.invoke<T>(cmd, args);
    if (stopped) throw new Error(CANCELLED_TEXT);
    const id = requestIdOf(args);
    if (id !== null) inFlight.add(id);
    try {
      return await inner.invoke<T>(cmd, args);
    } finally {
      if (id !== null) inFlight.delete(id);
    }
  };

  return {
    bridge: { invoke, listen: (event, handler) => inner.listen(event, handler) },
    stop() {
      stopped = true;
      for (const id of inFlight) void cancel(id);
    },
  };
}
