// Server-sent events from the "http-stream-chunk" pieces of one request, batched into its tab.
import type { RequestBridge } from "../api/bridgeCalls";

export interface ParsedEvent {
  event: string;
  data: string;
  id: string;
  retry?: number;
}

export interface StreamEvent extends ParsedEvent {
  /** 1, 2, 3 … within one send. */
  seq: number;
  /** Milliseconds from the start of the send to the piece that completed the event. */
  at: number;
}

export const STREAM_EVENT_LIMIT = 5000;
export const STREAM_FLUSH_MS = 100;

export class EventStreamParser {
  private unfinished = "";
  private seenFirstPiece = false;
  private endedWithCarriageReturn = false;
  private dataLines: string[] = [];
  private eventType = "";
  private retry: number | undefined;
  private lastEventId = "";

  push(piece: string): ParsedEvent[] {
    let text = piece;
    if (!this.seenFirstPiece && text !== "") {
      this.seenFirstPiece = true;
      if (text.startsWith("\uFEFF")) text = text.slice(1);
    }
    if (this.endedWithCarriageReturn && text !== "") {
      if (text.startsWith("\n")) text = text.slice(1);
      this.endedWithCarriageReturn = false;
    }
    const all = this.unfinished + text;
    const events: ParsedEvent[] = [];
    let lineStart = 0;
    for (let i = 0; i < all.length; i++) {
      const ch = all[i];
      if (ch !== "\n" && ch !== "\r") continue;
      this.processLine(all.slice(lineStart, i), events);
      if (ch === "\r") {
        if (i + 1 < all.length && all[i + 1] === "\n") i++;
        else if (i + 1 === all.length) this.endedWithCarriageReturn = true;
      }
      lineStart = i + 1;
    }
    this.unfinished = all.slice(lineStart);
    return events;
  }

  private processLine(line: string, events: ParsedEvent[]): void {
    if (line === "") return this.dispatch(events);
    if (line.startsWith(":")) return;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "event") this.eventType = value;
    else if (field === "data") this.dataLines.push(value);
    else if (field === "id") {
      if (!value.includes("\0")) this.lastEventId = value;
    } else if (field === "retry" && /^[0-9]+$/.test(value)) this.retry = Number(value);
  }

  private dispatch(events: ParsedEvent[]): void {
    if (this.dataLines.length > 0) {
      const event: ParsedEvent = { event: this.eventType || "message", data: this.dataLines.join("\n"), id: this.lastEventId };
      if (this.retry !== undefined) event.retry = this.retry;
      events.push(event);
    }
    this.dataLines = [];
    this.eventType = "";
    this.retry = undefined;
  }
}

interface StreamChunk {
  requestId: string;
  chunk: string;
}

/** Listens for one request's pieces; a listener that cannot be registered gives a no-op end. */
export async function subscribeToStream(
  bridge: RequestBridge,
  requestId: string,
  onEvents: (events: ParsedEvent[]) => void,
): Promise<() => void> {
  const parser = new EventStreamParser();
  try {
    const unlisten = await bridge.listen<StreamChunk>("http-stream-chunk", ({ payload }) => {
      if (payload?.requestId !== requestId || typeof payload.chunk !== "string") return;
      const events = parser.push(payload.chunk);
      if (events.length > 0) onEvents(events);
    });
    return () => void unlisten().catch((error) => console.error("Ending the stream subscription failed:", error));
  } catch (error) {
    console.error("Listening for stream events failed:", error);
    return () => {};
  }
}

export function appendStreamEvents(existing: readonly StreamEvent[], added: readonly StreamEvent[]): StreamEvent[] {
  const all = [...existing, ...added];
  return all.length > STREAM_EVENT_LIMIT ? all.slice(all.length - STREAM_EVENT_LIMIT) : all;
}

/** Numbers and times one send's events and hands them to the tab at most every 100 ms. */
export class StreamCollector {
  private seq = 0;
  private pending: StreamEvent[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly deliver: (events: StreamEvent[]) => void,
    private readonly now: () => number = Date.now,
    private readonly startedAt: number = now(),
  ) {}

  add(events: readonly ParsedEvent[]): void {
    const at = this.now() - this.startedAt;
    for (const event of events) this.pending.push({ ...event, seq: ++this.seq, at });
    this.timer ??= setTimeout(() => {
      this.timer = null;
      this.flush();
    }, STREAM_FLUSH_MS);
  }

  flush(): void {
    if (this.pending.length === 0) return;
    const batch = this.pending;
    this.pending = [];
    this.deliver(batch);
  }

  /** The send ended: cancel the scheduled flush and deliver what is left at once. */
  finish(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.flush();
  }
}
