// What a provider is shown of the open request and its last response, everything redacted.
import type { ResponseRecord } from "@/features/sending";
import type { HttpRequest, KeyValuePair } from "@/features/workspace";
import { REDACTED, redactBody, redactUrl, redactValue } from "./redaction";

export interface AssistantContext {
  method: string;
  url: string;
  queryParams: Record<string, string>;
  pathVariables: Record<string, string>;
  headers: Record<string, string>;
  auth: Record<string, string>;
  bodyType: string;
  body?: string;
  graphqlVariables?: string;
  response?: {
    status: number;
    statusText: string;
    timeMs: number;
    sizeBytes: number;
    headers: Record<string, string>;
    body: string;
    networkError?: string;
  };
}

/** Enabled rows with a key; a later row with the same key wins. */
function rowMap(rows: readonly KeyValuePair[] | undefined): Record<string, string> {
  const result: Record<string, string> = {};
  for (const row of rows ?? []) if (row.enabled && row.key) result[row.key] = redactValue(row.key, row.value);
  return result;
}

function filled(value: string | undefined): string {
  return value ? REDACTED : "(empty)";
}

function authOf(request: HttpRequest): Record<string, string> {
  const { auth } = request;
  switch (auth.type) {
    case "apikey":
      return { type: auth.type, in: auth.apiKeyIn ?? "header", key: auth.apiKeyKey ?? "", value: filled(auth.apiKeyValue) };
    case "bearer":
      return { type: auth.type, token: filled(auth.bearerToken) };
    case "basic":
      return { type: auth.type, username: filled(auth.basicUsername), password: filled(auth.basicPassword) };
    case "digest":
      return { type: auth.type, username: filled(auth.digestUsername), password: filled(auth.digestPassword) };
    default:
      return { type: auth.type };
  }
}

function headerMap(headers: Record<string, string>): Record<string, string> {
  const result: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) result[name] = redactValue(name, value);
  return result;
}

function bodyOf(request: HttpRequest): string | undefined {
  if (request.bodyType === "form-data" || request.bodyType === "x-www-form-urlencoded")
    return JSON.stringify(rowMap(request.bodyParams), null, 2);
  return request.bodyContent ? redactBody(request.bodyContent) : undefined;
}

/** Placeholders stay as typed: variable values never reach a provider. */
export function buildAssistantContext(request: HttpRequest, response: ResponseRecord | null | undefined): AssistantContext {
  const context: AssistantContext = {
    method: request.method,
    url: redactUrl(request.url),
    queryParams: rowMap(request.params),
    pathVariables: rowMap(request.pathVariables),
    headers: rowMap(request.headers),
    auth: authOf(request),
    bodyType: request.bodyType,
  };
  const body = bodyOf(request);
  if (body !== undefined) context.body = body;
  if (request.bodyType === "graphql" && request.graphqlVariables) context.graphqlVariables = redactBody(request.graphqlVariables);
  if (response) {
    context.response = {
      status: response.status,
      statusText: response.statusText,
      timeMs: response.time,
      sizeBytes: response.size,
      headers: headerMap(response.headers),
      body: redactBody(response.rawBody ?? response.body),
    };
    if (response.error) context.response.networkError = response.error;
  }
  return context;
}

export function contextJson(context: AssistantContext): string {
  return JSON.stringify(context, null, 2);
}
