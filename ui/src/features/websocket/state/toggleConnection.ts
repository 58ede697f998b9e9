// The workbench's Send for a WebSocket tab: disconnect a live connection, else open one.
import type { VariableMap } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";
import { buildHandshake } from "../model/handshake";
import { isLive } from "../model/wsLog";
import { connections, type ConnectionStore } from "./connectionStore";

export type LogLine = (level: string, message: string) => void;

export function toggleConnection(request: HttpRequest, values: VariableMap, log: LogLine, from: ConnectionStore = connections): Promise<void> {
  if (isLive(from.read(request.id).status)) return from.disconnect(request.id);
  const { url, headers } = buildHandshake(request, values);
  log("info", `Connecting WebSocket to ${url}`);
  return from.connect(request.id, url, headers);
}
