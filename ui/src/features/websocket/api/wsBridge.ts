// The WebSocket commands and event of the back end, behind a seam so tests can give a fake bridge.
import { invoke, listen } from "@/lib/bridge/bridge";
import type { BridgeCalls } from "@/lib/wire";
import type { WsHeader } from "../model/handshake";
import type { WsKind } from "../model/wsLog";

export type WsBridge = BridgeCalls;

export const pageWsBridge: WsBridge = { invoke, listen };

export const WS_EVENT = "ws-event";

export interface WsEventPayload {
  connectionId: string;
  kind: WsKind;
  data: string;
}

const KINDS: ReadonlySet<string> = new Set(["open", "message", "binary", "sent", "close", "error"]);

/** A "ws-event" payload of the expected shape, or null. */
export function readWsEvent(payload: unknown): WsEventPayload | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { connectionId, kind, data } = payload as Record<string, unknown>;
  if (typeof connectionId !== "string" || typeof kind !== "string" || !KINDS.has(kind)) return null;
  return { connectionId, kind: kind as WsKind, data: typeof data === "string" ? data : "" };
}

export const wsConnect = (bridge: WsBridge, connectionId: string, url: string, headers: WsHeader[]) =>
  bridge.invoke("ws_connect", { connectionId, url, headers });
export const wsSend = (bridge: WsBridge, connectionId: string, message: string) => bridge.invoke("ws_send", { connectionId, message });
export const wsDisconnect = (bridge: WsBridge, connectionId: string) => bridge.invoke("ws_disconnect", { connectionId });
