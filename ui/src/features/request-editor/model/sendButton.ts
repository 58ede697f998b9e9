// What the request bar's main button says for a request.
import { substitute, type VariableMap } from "@/features/variables";

const WEBSOCKET_URL = /^wss?:\/\//i;

/** "Connect" for a URL that resolves to a WebSocket address, else "Send". */
export function sendButtonText(url: string, values: VariableMap): "Send" | "Connect" {
  return WEBSOCKET_URL.test(substitute(url, values).trim()) ? "Connect" : "Send";
}
