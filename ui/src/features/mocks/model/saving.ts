// When the store is written: never before the first load ended, 400 ms after the last change of
// a burst, at once when flushed (closing, restarting for an update). A store that could not be
// read is never overwritten by the empty list the screen falls back to.
import type { MockServer } from "./records";
import { storeText } from "./storeText";

export const SAVE_DELAY_MS = 400;

type SaverState =
  | "loading" // nothing to save yet
  | "ready" // every change is saved
  | "untilChanged" // the unreadable text is kept elsewhere: the first change by the user is saved
  | "blocked"; // the store could not be read and nothing of it was kept: never written

export class StoreSaver {
  private state: SaverState = "loading";
  private pending: readonly MockServer[] | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly save: (text: string) => Promise<void>) {}

  /** The store was read: its completed form is written back once, after the wait. */
  loaded(servers: readonly MockServer[]): void {
    this.state = "ready";
    this.schedule(servers);
  }

  /** The store could not be read; `kept` tells whether its text is safe somewhere else. */
  loadFailed(kept: boolean): void {
    this.state = kept ? "untilChanged" : "blocked";
  }

  changed(servers: readonly MockServer[]): void {
    if (this.state === "loading" || this.state === "blocked") return;
    this.state = "ready";
    this.schedule(servers);
  }

  /** Writes a waiting change now. */
  flush(): Promise<void> {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const servers = this.pending;
    this.pending = null;
    if (servers === null) return Promise.resolve();
    return this.save(storeText(servers)).catch((error: unknown) => console.error("Failed to save mock servers", error));
  }

  /** Stops the wait without writing (the provider went away). */
  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.pending = null;
  }

  private schedule(servers: readonly MockServer[]): void {
    this.pending = servers;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), SAVE_DELAY_MS);
  }
}
