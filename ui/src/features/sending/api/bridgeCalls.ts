// The bridge calls of the request road, behind a small seam so tests can give a fake bridge.
import { invoke, listen } from "@/lib/bridge/bridge";
import type { EventHandler } from "@/lib/bridge/client";
import { httpResponseSchema, invokeChecked, listenChecked, streamChunkSchema, type BridgeCalls } from "@/lib/wire";
import type { HttpRequest } from "@/features/workspace";
import type { HttpResponse } from "../model/records";

export type RequestBridge = BridgeCalls;

const STREAM_CHUNK_EVENT = "http-stream-chunk";

/** The page's bridge; stream pieces are checked on arrival, before any listener sees them. */
export const pageBridge: RequestBridge = {
  invoke,
  listen: <T,>(event: string, handler: EventHandler<T>) =>
    event === STREAM_CHUNK_EVENT ? listenChecked(event, streamChunkSchema, handler as EventHandler) : listen(event, handler),
};

/** Sends the request; an answer that is not a response record rejects with what is wrong in it. */
export function executeHttpRequest(bridge: RequestBridge, request: HttpRequest): Promise<HttpResponse> {
  return invokeChecked("execute_http_request", { request }, httpResponseSchema, bridge);
}

/** Cancels a running request; a failure of the call goes to the developer console only. */
export async function cancelHttpRequest(bridge: RequestBridge, requestId: string): Promise<void> {
  try {
    await bridge.invoke("cancel_http_request", { requestId });
  } catch (error) {
    console.error("Cancelling the request failed:", error);
  }
}
