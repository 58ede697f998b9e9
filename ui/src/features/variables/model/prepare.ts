// From the request as the editor holds it to the record handed to `execute_http_request`:
// resolution, API key, query merge, jar cookies and the GraphQL body.
import { cookieHeaderFor } from "@/features/cookies";
import type { CookieRecord, HttpRequest, KeyValuePair } from "@/features/workspace";
import { resolveRequest } from "./resolve";
import type { VariableMap } from "./substitute";

export const BROWSER_USER_AGENT =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
const hasEnabledHeader = (headers: readonly KeyValuePair[], name: string) =>
  headers.some((h) => h.enabled && sameName(h.key, name));
const sendableRows = (rows: readonly KeyValuePair[] | undefined) => (rows ?? []).filter((r) => r.enabled && r.key !== "");

const CONTENT_TYPES: Partial<Record<string, string>> = {
  json: "application/json",
  graphql: "application/json",
  "x-www-form-urlencoded": "application/x-www-form-urlencoded",
};

/** The Content-Type a body type brings of itself, if any. */
export function bodyTypeContentType(bodyType: string): string | undefined {
  return CONTENT_TYPES[bodyType];
}

/** The automatic Content-Type of a request: its body type's, unless the method sends no body. */
function automaticContentType(request: HttpRequest): string | undefined {
  const method = request.method.toUpperCase();
  return method === "GET" || method === "HEAD" ? undefined : bodyTypeContentType(request.bodyType);
}

/** The URL with the enabled param rows merged into its query; an unparsable URL stays as it is. */
export function mergeQuery(url: string, params: readonly KeyValuePair[] | undefined): string {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return url;
  }
  const rows = sendableRows(params);
  if (rows.length > 0) {
    for (const row of rows) parsed.searchParams.delete(row.key);
    for (const row of rows) parsed.searchParams.append(row.key, row.value);
  }
  return parsed.toString();
}

/** Standard Base64 of the text's UTF-8 bytes, so no character makes it fail. */
export function base64Utf8(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function graphqlBody(query: string, variablesText: string | undefined): string {
  let variables: unknown = {};
  if (variablesText && variablesText.trim() !== "") {
    try {
      variables = JSON.parse(variablesText);
    } catch {
      variables = {};
    }
  }
  return JSON.stringify({ query, variables });
}

const cookieName = (pair: string) => pair.split("=", 1)[0].trim();

/**
 * Appends the jar's cookies to the first enabled Cookie header, or adds a Cookie row. A cookie the
 * header already names is left out: a pasted command's Cookie header is also merged into the jar,
 * and a cookie goes out once, with the header's value.
 */
function withJarCookies(headers: KeyValuePair[], cookieText: string): KeyValuePair[] {
  if (cookieText === "") return headers;
  const index = headers.findIndex((h) => h.enabled && sameName(h.key, "Cookie"));
  if (index < 0)
    return [...headers, { id: "temp-cookie-header", key: "Cookie", value: cookieText, enabled: true, type: "text" }];
  const named = new Set(headers[index].value.split(";").map(cookieName));
  const added = cookieText.split("; ").filter((pair) => !named.has(cookieName(pair)));
  if (added.length === 0) return headers;
  return headers.map((h, i) => (i === index ? { ...h, value: `${h.value}; ${added.join("; ")}` } : h));
}

export function prepareRequest(
  request: HttpRequest,
  jar: readonly CookieRecord[],
  values: VariableMap,
  now: number = Date.now(),
): HttpRequest {
  const resolved = resolveRequest(request, values);
  let params = [...resolved.params];
  let headers = [...resolved.headers];
  const { auth } = resolved;
  if (auth.type === "apikey" && auth.apiKeyKey) {
    const row: KeyValuePair = { id: "auto-apikey-param", key: auth.apiKeyKey, value: auth.apiKeyValue ?? "", enabled: true, type: "text" };
    if (auth.apiKeyIn === "query") params = [...params, row];
    else if (!hasEnabledHeader(headers, auth.apiKeyKey)) headers = [...headers, { ...row, id: "auto-apikey-header" }];
  }
  const url = mergeQuery(resolved.url, params);
  headers = withJarCookies(headers, cookieHeaderFor(url, jar, now));
  // The back end adds no Content-Type for a text body: the one the Headers tab lists goes out.
  const contentType = automaticContentType(resolved);
  if (contentType && !hasEnabledHeader(headers, "Content-Type"))
    headers = [...headers, { id: "auto-content-type", key: "Content-Type", value: contentType, enabled: true, type: "text" }];
  const prepared: HttpRequest = { ...resolved, url, params, headers };
  if (resolved.bodyType === "graphql") {
    prepared.bodyType = "json";
    prepared.bodyContent = graphqlBody(resolved.bodyContent, resolved.graphqlVariables);
  }
  return prepared;
}

const SHOWN_ALWAYS: [string, string][] = [
  ["User-Agent", BROWSER_USER_AGENT],
  ["Accept", "text/html,application/xhtml+xml,application/json,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8"],
  ["Accept-Language", "en-US,en;q=0.9,pt-BR;q=0.8,pt;q=0.7"],
  ["Cache-Control", "no-cache"],
  ["Connection", "keep-alive"],
  ["Pragma", "no-cache"],
  ["Upgrade-Insecure-Requests", "1"],
];

/** The read-only "Auto-generated headers" list, from the request as held (nothing resolved). */
export function autoGeneratedHeaders(request: HttpRequest, jar: readonly CookieRecord[], now: number = Date.now()): KeyValuePair[] {
  const entries: [string, string][] = [...SHOWN_ALWAYS];
  const auth = request.auth ?? { type: "none" };
  if (auth.type === "bearer" && auth.bearerToken) entries.push(["Authorization", `Bearer ${auth.bearerToken}`]);
  if (auth.type === "basic")
    entries.push(["Authorization", `Basic ${base64Utf8(`${auth.basicUsername ?? ""}:${auth.basicPassword ?? ""}`)}`]);
  if (auth.type === "apikey" && auth.apiKeyIn !== "query" && auth.apiKeyKey) entries.push([auth.apiKeyKey, auth.apiKeyValue ?? ""]);
  if (auth.type === "digest") entries.push(["Authorization", `Digest username="${auth.digestUsername ?? ""}"`]);
  const url = mergeQuery(request.url, request.params);
  try {
    entries.push(["Host", new URL(url).host]);
  } catch {
    // no Host for a URL that does not parse
  }
  const contentType = automaticContentType(request);
  if (contentType) entries.push(["Content-Type", contentType]);
  const cookies = cookieHeaderFor(url, jar, now);
  if (cookies !== "") entries.push(["Cookie", cookies]);
  return entries
    .filter(([name]) => !hasEnabledHeader(request.headers ?? [], name))
    .map(([key, value]) => ({ id: `auto-${key}`, key, value, enabled: true, type: "text" }));
}
