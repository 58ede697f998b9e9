// Edits of a running server are gathered for 150 ms, so typing into a field sends one update
// and not one per key. A burst that touched the port or the network exposure restarts the server.
import type { MockServer } from "./records";

export const LIVE_UPDATE_DELAY_MS = 150;

interface Pending {
  timer: ReturnType<typeof setTimeout>;
  restart: boolean;
}

export const needsRestart = (before: MockServer, after: MockServer) => before.port !== after.port || before.exposeLan !== after.exposeLan;

export class LiveUpdates {
  private readonly pending = new Map<string, Pending>();

  constructor(private readonly apply: (serverId: string, restart: boolean) => void) {}

  edited(serverId: string, restart: boolean): void {
    const earlier = this.pending.get(serverId);
    if (earlier) clearTimeout(earlier.timer);
    const timer = setTimeout(() => {
      const done = this.pending.get(serverId);
      this.pending.delete(serverId);
      this.apply(serverId, done?.restart ?? restart);
    }, LIVE_UPDATE_DELAY_MS);
    this.pending.set(serverId, { timer, restart: restart || (earlier?.restart ?? false) });
  }

  cancel(serverId: string): void {
    const earlier = this.pending.get(serverId);
    if (earlier) clearTimeout(earlier.timer);
    this.pending.delete(serverId);
  }

  dispose(): void {
    for (const { timer } of this.pending.values()) clearTimeout(timer);
    this.pending.clear();
  }
}
