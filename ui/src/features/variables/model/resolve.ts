// A request as the editor holds it, with every placeholder and path variable filled in.
import type { Auth, HttpRequest, KeyValuePair } from "@/features/workspace";
import { fillPathVariables } from "./pathVariables";
import { placeholderNames, substitute, type VariableMap } from "./substitute";

const AUTH_TEXT_FIELDS = [
  "bearerToken",
  "basicUsername",
  "basicPassword",
  "apiKeyKey",
  "apiKeyValue",
  "digestUsername",
  "digestPassword",
] as const;

function resolveRows(rows: readonly KeyValuePair[] | undefined, values: VariableMap): KeyValuePair[] {
  return (rows ?? []).map((row) => ({ ...row, key: substitute(row.key, values), value: substitute(row.value, values) }));
}

function resolveAuth(auth: Auth | undefined, values: VariableMap): Auth {
  const resolved: Auth = { ...(auth ?? { type: "none" }) };
  for (const field of AUTH_TEXT_FIELDS) {
    const text = resolved[field];
    if (text) resolved[field] = substitute(text, values);
    else delete resolved[field];
  }
  return resolved;
}

export function resolveRequest(request: HttpRequest, values: VariableMap): HttpRequest {
  const resolved: HttpRequest = {
    ...request,
    url: fillPathVariables(substitute(request.url, values), request.pathVariables, values),
    bodyContent: substitute(request.bodyContent, values),
    auth: resolveAuth(request.auth, values),
    headers: resolveRows(request.headers, values),
    params: resolveRows(request.params, values),
    bodyParams: resolveRows(request.bodyParams, values),
  };
  if (request.graphqlVariables !== undefined) resolved.graphqlVariables = substitute(request.graphqlVariables, values);
  if (request.certificate) {
    const certificate = { ...request.certificate, path: substitute(request.certificate.path, values) };
    if (request.certificate.password) certificate.password = substitute(request.certificate.password, values);
    else delete (certificate as Partial<typeof certificate>).password;
    resolved.certificate = certificate;
  }
  return resolved;
}

/** Placeholders left after resolution, each once, in field order; certificate fields are not searched. */
export function unresolvedVariables(resolved: HttpRequest): string[] {
  const texts: (string | undefined)[] = [resolved.url, resolved.bodyContent, resolved.graphqlVariables];
  for (const field of AUTH_TEXT_FIELDS) texts.push(resolved.auth?.[field]);
  for (const rows of [resolved.headers, resolved.params, resolved.bodyParams])
    for (const row of rows ?? []) texts.push(row.key, row.value);
  const names: string[] = [];
  for (const text of texts) for (const name of placeholderNames(text)) if (!names.includes(name)) names.push(name);
  return names;
}
