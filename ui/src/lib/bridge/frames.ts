// The bridge's wire: JSON text frames, the same over both carriers.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export type IncomingFrame =
  | { kind: "ok"; id: number; value: unknown }
  | { kind: "err"; id: number; error: string }
  | { kind: "event"; event: string; listenerId: number; payload: unknown }
  | { kind: "channel-message"; channel: number; index: number; message: unknown }
  | { kind: "channel-end"; channel: number; index: number }
  | { kind: "ready" };

export function encodeCall(id: number, cmd: string, args: Record<string, unknown>): string {
  return JSON.stringify({ id, cmd, args });
}

export function encodeToken(token: string): string {
  return JSON.stringify({ token });
}

/** The text a rejected call carries: the back end sends a plain string, anything else is shown as JSON. */
export function errorValueText(value: unknown): string {
  if (typeof value === "string") return value;
  return JSON.stringify(value) ?? String(value);
}

/** Reads one frame from the back end; anything that is not a known frame gives null. */
export function parseIncoming(text: string): IncomingFrame | null {
  let frame: unknown;
  try {
    frame = JSON.parse(text);
  } catch {
    return null;
  }
  return classifyFrame(frame);
}

/** What a frame's parsed JSON is; anything that is not a known frame gives null. */
export function classifyFrame(frame: unknown): IncomingFrame | null {
  if (typeof frame !== "object" || frame === null || Array.isArray(frame)) return null;
  const record = frame as Record<string, unknown>;
  if (record.ready === true) return { kind: "ready" };
  if (typeof record.channel === "number" && typeof record.index === "number") {
    if (record.end === true) return { kind: "channel-end", channel: record.channel, index: record.index };
    if ("message" in record) return { kind: "channel-message", channel: record.channel, index: record.index, message: record.message };
    return null;
  }
  if (typeof record.event === "string" && typeof record.id === "number") {
    return { kind: "event", event: record.event, listenerId: record.id, payload: record.payload };
  }
  if (typeof record.id !== "number") return null;
  if ("ok" in record) return { kind: "ok", id: record.id, value: record.ok };
  if ("err" in record) return { kind: "err", id: record.id, error: errorValueText(record.err) };
  return null;
}
