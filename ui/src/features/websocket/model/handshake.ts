// The opening handshake's URL and headers from a request tab: resolution, auth and the query merge.
// The jar's cookies and the client certificate take no part.
import { base64Utf8, mergeQuery, resolveRequest, type VariableMap } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";

export interface WsHeader {
  key: string;
  value: string;
}

export interface Handshake {
  url: string;
  headers: WsHeader[];
}

const hasHeader = (headers: readonly WsHeader[], name: string) => headers.some((h) => h.key.toLowerCase() === name.toLowerCase());

export function buildHandshake(request: HttpRequest, values: VariableMap): Handshake {
  const resolved = resolveRequest(request, values);
  const headers = resolved.headers.filter((h) => h.enabled && h.key.trim() !== "").map((h) => ({ key: h.key.trim(), value: h.value }));
  let url = resolved.url.trim();
  const auth = resolved.auth;
  const authorize = (value: string) => {
    if (!hasHeader(headers, "Authorization")) headers.push({ key: "Authorization", value });
  };
  if (auth.type === "bearer" && auth.bearerToken) authorize(`Bearer ${auth.bearerToken}`);
  else if (auth.type === "basic") authorize(`Basic ${base64Utf8(`${auth.basicUsername ?? ""}:${auth.basicPassword ?? ""}`)}`);
  else if (auth.type === "apikey" && auth.apiKeyKey) {
    const value = auth.apiKeyValue ?? "";
    if (auth.apiKeyIn === "query") url += `${url.includes("?") ? "&" : "?"}${encodeURIComponent(auth.apiKeyKey)}=${encodeURIComponent(value)}`;
    else if (!hasHeader(headers, auth.apiKeyKey)) headers.push({ key: auth.apiKeyKey, value });
  }
  return { url: mergeQuery(url, resolved.params), headers };
}
