// How a provider call leaves: through the back end's `execute_http_request` (never the page's
// network), and only there: not through the sending pipeline, so it reaches neither the history
// nor the console.
import { hasBackEnd, invoke } from "@/lib/bridge/bridge";
import { httpResponseSchema, invokeChecked } from "@/lib/wire";
import type { ProviderCall } from "../model/wire";

export interface ProviderExchange {
  status: number;
  body: string;
}

export type Transport = (call: ProviderCall) => Promise<ProviderExchange>;

export function requestRecord(call: ProviderCall) {
  return {
    id: crypto.randomUUID(),
    name: "",
    url: call.url,
    method: call.method,
    headers: Object.entries(call.headers).map(([key, value]) => ({ id: crypto.randomUUID(), key, value, enabled: true, type: "text" })),
    params: [],
    bodyType: call.body === undefined ? "none" : "json",
    bodyContent: call.body ?? "",
    bodyParams: [],
    auth: { type: "none" },
    followRedirects: true,
  };
}

export const backEndTransport: Transport = async (call) => {
  const response = await invokeChecked("execute_http_request", { request: requestRecord(call) }, httpResponseSchema, { invoke });
  if (response.error) throw new Error(response.error);
  return { status: response.status, body: response.body };
};

/** A plain browser during development has no back end to send through. */
export const fetchTransport: Transport = async (call) => {
  const response = await fetch(call.url, { method: call.method, headers: call.headers, body: call.body });
  return { status: response.status, body: await response.text() };
};

export const pageTransport: Transport = (call) => (hasBackEnd() ? backEndTransport(call) : fetchTransport(call));
