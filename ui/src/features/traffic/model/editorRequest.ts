// A captured request as a new request of the editor: query split into parameters, the body in the
// editor's matching body kind, and none of the headers the client sets for itself.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";
import { capturedHeader, headersWithout } from "./headers";
import type { SessionDetail } from "./records";

const CLIENT_OWNED = new Set([
  "host", "content-length", "transfer-encoding", "connection", "keep-alive", "proxy-connection",
  "proxy-authenticate", "proxy-authorization", "te", "trailers", "upgrade",
  "if-none-match", "if-modified-since", "if-match", "if-unmodified-since", "if-range",
]);
const EDITOR_METHODS = new Set(["GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"]);
const NAME_PATH_LENGTH = 28;

type MakeId = () => string;

const row = (makeId: MakeId, key: string, value: string): KeyValuePair => ({ id: makeId(), key, value, enabled: true });

function splitUrl(url: string, makeId: MakeId): { url: string; params: KeyValuePair[] } {
  try {
    const parsed = new URL(url);
    // "host:443" parses with "host:" as its scheme and no origin; it is kept as captured.
    if (parsed.origin === "null") return { url, params: [] };
    return { url: `${parsed.origin}${parsed.pathname}`, params: [...parsed.searchParams].map(([key, value]) => row(makeId, key, value)) };
  } catch {
    return { url, params: [] };
  }
}

function body(detail: SessionDetail, makeId: MakeId): Pick<HttpRequest, "bodyType" | "bodyContent" | "bodyParams"> {
  const text = detail.requestBody ?? "";
  if (text === "") return { bodyType: "none", bodyContent: "", bodyParams: [] };
  const type = (capturedHeader(detail.requestHeaders, "content-type") ?? "").toLowerCase();
  if (type.includes("application/json") || type.includes("application/ld+json")) return { bodyType: "json", bodyContent: text, bodyParams: [] };
  if (type.includes("application/x-www-form-urlencoded")) {
    // Form decoding never fails: a stray "%" is kept as it stands.
    const fields = [...new URLSearchParams(text)].map(([key, value]) => row(makeId, key, value));
    return { bodyType: "x-www-form-urlencoded", bodyContent: "", bodyParams: fields };
  }
  if (type.includes("graphql")) return { bodyType: "graphql", bodyContent: text, bodyParams: [] };
  return { bodyType: "raw", bodyContent: text, bodyParams: [] };
}

export function editorTabName(method: string, host: string, path: string): string {
  const shownPath = path === "" ? "/" : path.length > NAME_PATH_LENGTH ? `${path.slice(0, NAME_PATH_LENGTH)}…` : path;
  return `${method} ${host}${shownPath}`;
}

export function editorRequest(detail: SessionDetail, makeId: MakeId = () => crypto.randomUUID()): HttpRequest {
  const method = EDITOR_METHODS.has(detail.method) ? detail.method : "GET";
  return {
    id: makeId(),
    name: editorTabName(method, detail.host, detail.path),
    method,
    ...splitUrl(detail.url, makeId),
    headers: headersWithout(detail.requestHeaders, CLIENT_OWNED).map(([key, value]) => row(makeId, key, value)),
    auth: { type: "none" },
    ...body(detail, makeId),
    useProxy: false,
    followRedirects: true,
  };
}
