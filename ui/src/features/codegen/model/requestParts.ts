// What every generator reads of a request: active rows, the target URL, the header map, the body.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";

/** A form row as the editor holds it: a file row may carry the file picked while the editor is open. */
type FormRow = KeyValuePair & { file?: { name: string } };

export interface FormField {
  key: string;
  value: string;
  isFile: boolean;
  /** The picked file's name, when one is held. */
  fileName?: string;
}

/** The enabled rows with a key, in row order. */
export function activeRows<T extends KeyValuePair>(rows: readonly T[] | undefined): T[] {
  return (rows ?? []).filter((row) => row.enabled && row.key !== "");
}

const PLACEHOLDER = /(\{\{[^{}]*\}\})/;

/** Percent-encodes as a URI component, leaving "{{name}}" placeholders as typed. */
function encodeKeepingPlaceholders(text: string): string {
  return text
    .split(PLACEHOLDER)
    .map((piece, index) => (index % 2 === 1 ? piece : encodeURIComponent(piece)))
    .join("");
}

function decodedName(piece: string): string {
  const name = piece.split("=", 1)[0];
  try {
    return decodeURIComponent(name);
  } catch {
    return name;
  }
}

/** The URL with the active params in its query; query pieces of the same names give way to them. */
export function targetUrl(request: HttpRequest): string {
  const params = activeRows(request.params);
  if (params.length === 0) return request.url;
  const cut = request.url.indexOf("?");
  const base = cut < 0 ? request.url : request.url.slice(0, cut);
  const query = cut < 0 ? "" : request.url.slice(cut + 1);
  const keys = new Set(params.map((p) => p.key));
  const kept = query.split("&").filter((piece) => piece !== "" && !keys.has(decodedName(piece)));
  const added = params.map((p) => `${encodeKeepingPlaceholders(p.key)}=${encodeKeepingPlaceholders(p.value)}`);
  return `${base}?${[...kept, ...added].join("&")}`;
}

export const upperMethod = (request: HttpRequest) => request.method.toUpperCase();

/** Whether the request carries a body (the raw HTTP form has its own, looser test). */
export function bodyApplies(request: HttpRequest): boolean {
  const method = upperMethod(request);
  return method !== "GET" && method !== "HEAD" && request.bodyType !== "none";
}

const ADDED_CONTENT_TYPES: Record<string, string> = {
  json: "application/json",
  "x-www-form-urlencoded": "application/x-www-form-urlencoded",
};

/** Base64 of the text's Latin-1 code points; a character beyond Latin-1 fails, as a header would. */
function latin1Base64(text: string): string {
  for (const ch of text)
    if (ch.codePointAt(0)! > 0xff) throw new Error(`The Basic credentials hold a character outside Latin-1: "${ch}"`);
  return btoa(text);
}

/** The name under which the map holds a header, compared without case as HTTP does. */
export function heldName(headers: ReadonlyMap<string, string>, name: string): string | undefined {
  const wanted = name.toLowerCase();
  for (const held of headers.keys()) if (held.toLowerCase() === wanted) return held;
  return undefined;
}

/**
 * The headers a snippet sends, in order: active rows, then authentication, then a content type.
 * Authentication and the content type replace or respect a row of that name in any case, so a
 * pasted "content-type" row goes out once.
 */
export function headerMap(request: HttpRequest): Map<string, string> {
  const headers = new Map<string, string>();
  for (const row of activeRows(request.headers)) headers.set(row.key, row.value);
  const setAuthorization = (value: string) => headers.set(heldName(headers, "Authorization") ?? "Authorization", value);
  const auth = request.auth ?? { type: "none" };
  if (auth.type === "bearer" && auth.bearerToken) setAuthorization(`Bearer ${auth.bearerToken}`);
  if (auth.type === "basic") setAuthorization(`Basic ${latin1Base64(`${auth.basicUsername ?? ""}:${auth.basicPassword ?? ""}`)}`);
  const method = upperMethod(request);
  const contentType = ADDED_CONTENT_TYPES[request.bodyType];
  if (method !== "GET" && method !== "HEAD" && contentType && heldName(headers, "Content-Type") === undefined)
    headers.set("Content-Type", contentType);
  return headers;
}

/** The active rows of a form body; a file row names its picked file when one is held. */
export function formFields(request: HttpRequest): FormField[] {
  return activeRows(request.bodyParams as FormRow[]).map((row) => ({
    key: row.key,
    value: row.value,
    isFile: row.type === "file",
    fileName: row.type === "file" ? row.file?.name : undefined,
  }));
}

/** Positive timeout in seconds, or null when none is set. */
export function timeoutSeconds(request: HttpRequest): number | null {
  return request.timeout ? request.timeout / 1000 : null;
}
