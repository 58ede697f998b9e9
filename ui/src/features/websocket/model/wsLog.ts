// A connection's state and log, and how each log entry reads.

export type WsStatus = "idle" | "connecting" | "open" | "closed";
export type WsKind = "open" | "message" | "binary" | "sent" | "close" | "error";

export interface WsLogEntry {
  seq: number;
  at: number;
  kind: WsKind;
  data: string;
}

export interface WsConnectionState {
  status: WsStatus;
  log: WsLogEntry[];
}

/** Long-running sockets keep only their newest entries. */
export const WS_LOG_CAP = 5000;

export const IDLE_CONNECTION: WsConnectionState = Object.freeze({ status: "idle", log: [] }) as WsConnectionState;

/** The log with `added` at its end, holding at most `cap` entries (the oldest go). */
export function appendCapped(log: readonly WsLogEntry[], added: readonly WsLogEntry[], cap = WS_LOG_CAP): WsLogEntry[] {
  const all = log.concat(added);
  return all.length > cap ? all.slice(all.length - cap) : all;
}

/** The status after an entry of this kind: only "open" and "close" move it. */
export function statusAfter(status: WsStatus, kind: WsKind): WsStatus {
  if (kind === "open") return "open";
  if (kind === "close") return "closed";
  return status;
}

const WEBSOCKET_URL = /^wss?:\/\//i;

/** Whether the (resolved) URL is a WebSocket address: ws:// or wss://, any case, blanks before it allowed. */
export const isWebSocketUrl = (url: string) => WEBSOCKET_URL.test(url.trimStart());

const isMessageKind = (kind: WsKind) => kind === "sent" || kind === "message" || kind === "binary";

export const isMessageEntry = (entry: WsLogEntry) => isMessageKind(entry.kind);

export function messageCount(log: readonly WsLogEntry[]): number {
  let count = 0;
  for (const entry of log) if (isMessageKind(entry.kind)) count++;
  return count;
}

/** The size in bytes of what a base64 text encodes. */
export function decodedSize(base64: string): number {
  const padding = base64.length - base64.replace(/=+$/, "").length;
  return Math.floor((base64.length * 3) / 4) - padding;
}

/** The line an entry shows collapsed. */
export function entryText(entry: WsLogEntry): string {
  switch (entry.kind) {
    case "binary":
      return `‹binário · ${decodedSize(entry.data)} bytes› ${entry.data}`;
    case "open":
      return entry.data === "" ? "Conectado" : `Conectado · ${entry.data}`;
    default:
      return entry.data;
  }
}

/** What an expanded message row shows: JSON indented by two spaces, anything else as it is. */
export function expandedText(entry: WsLogEntry): string {
  if (entry.kind === "binary") return entryText(entry);
  try {
    return JSON.stringify(JSON.parse(entry.data), null, 2);
  } catch {
    return entry.data;
  }
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

/** "hh:mm:ss.mmm" in local time. */
export function entryTime(at: number): string {
  const d = new Date(at);
  return `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}.${pad(d.getMilliseconds(), 3)}`;
}

export const STATUS_LABEL: Record<WsStatus, string> = {
  idle: "Desconectado",
  connecting: "Conectando…",
  open: "Conectado",
  closed: "Encerrado",
};

/** "Conectado · 3 mensagens": the status, then the number of messages when there are any. */
export function headerText(state: WsConnectionState): string {
  const count = messageCount(state.log);
  if (count === 0) return STATUS_LABEL[state.status];
  return `${STATUS_LABEL[state.status]} · ${count} ${count === 1 ? "mensagem" : "mensagens"}`;
}

/** Whether the request bar's button should end the connection rather than open one. */
export const isLive = (status: WsStatus) => status === "open" || status === "connecting";
