// Replaying a captured request through the program's own HTTP client, and what it answered.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";
import { headersWithout } from "./headers";
import type { SessionDetail } from "./records";

export interface ReplayResult {
  status: number;
  statusText: string;
  headers: Record<string, string>;
  body: string | null;
  isJson: boolean;
  time: number;
  size: number;
  error?: string;
}

export const CONNECT_REFUSAL = "CONNECT tunnels cannot be replayed — they are proxy tunnel signals, not real HTTP requests.";

const NOT_REPLAYED = new Set(["host", "content-length", "transfer-encoding", "connection", "proxy-connection"]);

/** A captured target without a scheme gets https only for the usual TLS ports. */
export function replayUrl(url: string): string {
  if (/^https?:\/\//i.test(url)) return url;
  return `${/:(443|8443)$/.test(url) ? "https" : "http"}://${url}`;
}

export function replayRequest(detail: SessionDetail): HttpRequest {
  const headers: KeyValuePair[] = headersWithout(detail.requestHeaders, NOT_REPLAYED).map(([key, value], n) => ({
    id: `h-${n}`,
    key,
    value,
    enabled: true,
    type: "text",
  }));
  const body = detail.requestBody ?? "";
  return {
    id: "replay",
    name: "Replay",
    method: detail.method,
    url: replayUrl(detail.url),
    params: [],
    pathVariables: [],
    headers,
    auth: { type: "none" },
    bodyType: body !== "" ? "raw" : "none",
    bodyContent: body,
    bodyParams: [],
    useProxy: false,
    followRedirects: true,
    verifySSL: true,
  };
}

/** The client's answer with the defaults for whatever it left out. */
export function replayResult(answer: Partial<Record<keyof ReplayResult, unknown>>): ReplayResult {
  const result: ReplayResult = {
    status: typeof answer.status === "number" ? answer.status : 0,
    statusText: typeof answer.statusText === "string" ? answer.statusText : "",
    headers: answer.headers && typeof answer.headers === "object" ? (answer.headers as Record<string, string>) : {},
    body: typeof answer.body === "string" ? answer.body : null,
    isJson: answer.isJson === true,
    time: typeof answer.time === "number" ? answer.time : 0,
    size: typeof answer.size === "number" ? answer.size : 0,
  };
  if (typeof answer.error === "string") result.error = answer.error;
  return result;
}

export function replayFailure(error: unknown): ReplayResult {
  const text = typeof error === "string" ? error : error instanceof Error && error.message ? error.message : "Unknown error";
  return { status: 0, statusText: "Error", headers: {}, body: null, isJson: false, time: 0, size: 0, error: text };
}
