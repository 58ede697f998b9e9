// The bridge calls of the request road, behind a small seam so tests can give a fake bridge.
import { invoke, listen } from "@/lib/bridge/bridge";
import type { EventHandler, Unlisten } from "@/lib/bridge/client";
import type { HttpRequest } from "@/features/workspace";
import type { HttpResponse } from "../model/records";

export interface RequestBridge {
  invoke<T = unknown>(cmd: string, args: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten>;
}

export const pageBridge: RequestBridge = { invoke, listen };

export function executeHttpRequest(bridge: RequestBridge, request: HttpRequest): Promise<HttpResponse> {
  return bridge.invoke<HttpResponse>("execute_http_request", { request });
}

/** Cancels a running request; a failure of the call goes to the developer console only. */
export async function cancelHttpRequest(bridge: RequestBridge, requestId: string): Promise<void> {
  try {
    await bridge.invoke("cancel_http_request", { requestId });
  } catch (error) {
    console.error("Cancelling the request failed:", error);
  }
}
