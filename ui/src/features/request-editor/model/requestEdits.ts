// Every edit of the request editor as a pure step from one request to the next.
import { bodyTypeContentType, pathVariableNames, rebuildPathVariableRows } from "@/features/variables";
import type { BodyType, HttpRequest, KeyValuePair } from "@/features/workspace";
import { paramsAfterUrlEdit, samePairs, urlWithParams } from "./queryParams";

type MakeId = () => string;
const newId: MakeId = () => crypto.randomUUID();

const sameRows = (a: readonly KeyValuePair[], b: readonly KeyValuePair[]) => a.length === b.length && a.every((row, index) => row === b[index]);

/**
 * A new URL: path variables follow its names, and the params follow its query (see queryParams).
 * Lists the URL leaves as they were stay the same lists, so what shows them need not render again.
 */
export function withUrl(request: HttpRequest, url: string, makeId: MakeId = newId): HttpRequest {
  const pathVariables = rebuildPathVariableRows(url, request.pathVariables, makeId);
  return {
    ...request,
    url,
    params: paramsAfterUrlEdit(request.url, url, request.params ?? [], makeId),
    pathVariables: request.pathVariables && sameRows(pathVariables, request.pathVariables) ? request.pathVariables : pathVariables,
  };
}

/** New param rows, written into the URL's query. */
export function withParams(request: HttpRequest, params: KeyValuePair[]): HttpRequest {
  return { ...request, params, url: urlWithParams(request.url, params) };
}

/**
 * A rewrite that changed param rows without the URL (such as variable extraction) carries them into
 * the query, as a table edit would, when the query and the table agreed before; else left as it is.
 */
export function withQueryFollowingParams(before: HttpRequest, after: HttpRequest): HttpRequest {
  if (after.params === before.params || !samePairs(before.url, before.params)) return after;
  return withParams(after, after.params);
}

/**
 * A Content-Type row still holding the automatic type of the old body type follows the new one (and
 * goes when the new one brings none); a type the user wrote stays as written.
 */
function headersAfterBodySwitch(headers: KeyValuePair[], from: string, to: string): KeyValuePair[] {
  const before = bodyTypeContentType(from);
  const after = bodyTypeContentType(to);
  if (before === undefined || before === after) return headers;
  const automatic = (row: KeyValuePair) =>
    row.key.trim().toLowerCase() === "content-type" && row.value.trim().toLowerCase() === before;
  if (!headers.some(automatic)) return headers;
  return after === undefined
    ? headers.filter((row) => !automatic(row))
    : headers.map((row) => (automatic(row) ? { ...row, value: after } : row));
}

/** Choosing GraphQL on a GET makes it a POST; no body switch touches the method otherwise, nor the content. */
export function withBodyType(request: HttpRequest, bodyType: BodyType): HttpRequest {
  const method = bodyType === "graphql" && request.method.toUpperCase() === "GET" ? "POST" : request.method;
  const headers = headersAfterBodySwitch(request.headers ?? [], request.bodyType, bodyType);
  return { ...request, bodyType, method, headers };
}

/** Whether the path variable rows no longer match the URL's names (count differs, or a name lacks a row). */
export function pathVariablesOutOfStep(request: HttpRequest): boolean {
  const names = pathVariableNames(request.url);
  const rows = request.pathVariables ?? [];
  return names.length !== rows.length || names.some((name) => !rows.some((row) => row.key === name));
}

export function withRebuiltPathVariables(request: HttpRequest, makeId: MakeId = newId): HttpRequest {
  return { ...request, pathVariables: rebuildPathVariableRows(request.url, request.pathVariables, makeId) };
}

const digitsOnly = (text: string) => text.replace(/\D/g, "");

/** The timeout field: digits only; emptied means 0 (no timeout). */
export function timeoutFromField(text: string): number {
  const digits = digitsOnly(text);
  return digits === "" ? 0 : Number(digits);
}

/** The redirect maximum field: digits only; emptied means unset (unlimited). */
export function maxRedirectsFromField(text: string): number | undefined {
  const digits = digitsOnly(text);
  return digits === "" ? undefined : Number(digits);
}

/** The timeout as shown: 10000 while the request has none set. */
export function timeoutFieldText(request: HttpRequest): string {
  return String(request.timeout ?? 10000);
}

export function maxRedirectsFieldText(request: HttpRequest): string {
  return request.maxRedirects === undefined ? "" : String(request.maxRedirects);
}

/** Ticking a protocol appends it (ticking order); unticking removes it. */
export function toggledProtocol(list: readonly string[] | undefined, protocol: string, ticked: boolean): string[] {
  const rest = (list ?? []).filter((p) => p !== protocol);
  return ticked ? [...rest, protocol] : rest;
}
