// The in-memory queue of usage events and its batched posts to the cloud service. Posting is
// fire-and-forget: the answer is never read, and a failed post loses its events.
import { BATCH_SIZE, OPT_OUT_KEY, ANONYMOUS_ID_KEY, QUEUE_LIMIT, SEND_INTERVAL_MS, osFromUserAgent, usageEvent, type UsageBatch, type UsageEvent } from "../model/usageEvents";

type KeyValueStorage = Pick<Storage, "getItem" | "setItem">;

export interface UsageDeps {
  storage: KeyValueStorage;
  baseUrl(): Promise<string>;
  /** The signed-in user's token, empty for none. */
  token(): string;
  version(): Promise<string>;
  post(url: string, init: RequestInit): Promise<unknown>;
  userAgent: string;
  now(): Date;
  makeId(): string;
}

export class UsageQueue {
  private queue: UsageEvent[] = [];
  private appVersion: string | null = null;
  private timer: ReturnType<typeof setInterval> | undefined;
  private started = false;

  constructor(private readonly deps: UsageDeps) {}

  private optedOut(): boolean {
    return this.deps.storage.getItem(OPT_OUT_KEY) === "true";
  }

  /** Once per page load: the version, "app_opened", a send every 30 s and on leaving the page. */
  async start(page?: Pick<Window, "addEventListener"> & { document: Pick<Document, "addEventListener" | "visibilityState"> }): Promise<void> {
    if (this.started) return;
    this.started = true;
    this.track("app_opened");
    this.timer = setInterval(() => void this.send(), SEND_INTERVAL_MS);
    if (page) {
      page.addEventListener("beforeunload", () => void this.send(true));
      page.document.addEventListener("visibilitychange", () => {
        if (page.document.visibilityState === "hidden") void this.send(true);
      });
    }
    this.appVersion = await this.deps.version().catch(() => null);
  }

  stop(): void {
    clearInterval(this.timer);
  }

  track(name: string, properties?: Record<string, unknown>): void {
    if (this.optedOut() || this.queue.length >= QUEUE_LIMIT) return;
    const event = usageEvent(name, properties, this.deps.now());
    if (event) this.queue.push(event);
  }

  queued(): readonly UsageEvent[] {
    return this.queue;
  }

  async send(keepalive = false): Promise<void> {
    if (this.queue.length === 0 || this.optedOut()) return;
    const events = this.queue.splice(0, BATCH_SIZE);
    const batch: UsageBatch = { anonymousId: this.anonymousId(), appVersion: this.appVersion, os: osFromUserAgent(this.deps.userAgent), events };
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    const token = this.deps.token();
    if (token !== "") headers.Authorization = `Bearer ${token}`;
    try {
      const base = await this.deps.baseUrl();
      await this.deps.post(`${base}/telemetry/events`, { method: "POST", headers, body: JSON.stringify(batch), keepalive });
    } catch {
      // Usage posting never reports; the batch is gone.
    }
  }

  private anonymousId(): string {
    let id = this.deps.storage.getItem(ANONYMOUS_ID_KEY);
    if (!id) {
      id = this.deps.makeId();
      this.deps.storage.setItem(ANONYMOUS_ID_KEY, id);
    }
    return id;
  }
}
