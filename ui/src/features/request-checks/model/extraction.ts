// Literal values of a request that would serve better as variables, and the rewrite that
// replaces them with "{{name}}" placeholders. Purely local: nothing is sent anywhere.
import type { VariableMap } from "@/features/variables";
import type { HttpRequest, KeyValuePair } from "@/features/workspace";
import { camel, freeName, singular } from "./names";
import { joinUrl, splitUrl } from "./urlParts";

export type AuthSecretField = "bearerToken" | "basicPassword" | "basicUsername" | "digestPassword" | "apiKeyValue";

export type ExtractionTarget =
  | { kind: "origin" }
  | { kind: "pathSegment"; index: number }
  | { kind: "header"; id: string; prefix: string }
  | { kind: "query"; id: string }
  | { kind: "formField"; id: string }
  | { kind: "auth"; field: AuthSecretField }
  | { kind: "body" }
  | { kind: "graphqlVariables" };

export interface ExtractionCandidate {
  id: string;
  suggestedName: string;
  value: string;
  sensitive: boolean;
  locations: string[];
  existingName?: string;
  targets: ExtractionTarget[];
}

export interface ExtractionSelection extends ExtractionCandidate {
  name: string;
}

export interface ExtractionResult {
  request: HttpRequest;
  created: { key: string; value: string }[];
}

const CREDENTIAL_HEADERS = new Set([
  "authorization",
  "proxy-authorization",
  "x-api-key",
  "api-key",
  "apikey",
  "x-auth-token",
  "x-access-token",
  "x-token",
  "x-session-token",
]);
const SECRET_KEY = /token|key|secret|password|signature/i;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const RESOURCE_SEGMENT = /^[A-Za-z][A-Za-z0-9_-]*$/;
const VERSION_SEGMENT = /^(api|v\d+)$/i;
const SCHEME_VALUE = /^(bearer|basic|digest|token)\s+(\S[\s\S]*)$/i;
const JWT = /(?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]*/g;
const FORM_BODIES = new Set(["none", "form-data", "x-www-form-urlencoded"]);

function pathSegmentSuggestion(segments: readonly string[], index: number): string {
  for (let i = index - 1; i >= 0; i--) {
    if (!RESOURCE_SEGMENT.test(segments[i])) continue;
    return VERSION_SEGMENT.test(segments[i]) ? "resourceId" : `${camel(singular(segments[i]))}Id`;
  }
  return "resourceId";
}

const isIdentifier = (segment: string) =>
  segment !== "" && !segment.includes("{") && !segment.startsWith(":") && (/^\d+$/.test(segment) || UUID.test(segment));

const usableRows = (rows: readonly KeyValuePair[] | undefined) =>
  (rows ?? []).filter((row) => row.enabled && row.key && row.value);

/**
 * Candidates in discovery order. `reservedNames` are names taken besides the map's (disabled
 * globals, say), so no new variable shadows or differs only in case from one of them.
 */
export function findExtractionCandidates(
  request: HttpRequest,
  variables: VariableMap,
  reservedNames: readonly string[] = [],
  makeId: () => string = () => crypto.randomUUID(),
): ExtractionCandidate[] {
  const candidates: ExtractionCandidate[] = [];
  const register = (raw: string | undefined, suggestion: string, sensitive: boolean, location: string, target: ExtractionTarget) => {
    const value = (raw ?? "").trim();
    if (value === "" || value.includes("{{")) return;
    const known = candidates.find((candidate) => candidate.value === value);
    if (known) {
      known.targets.push(target);
      if (!known.locations.includes(location)) known.locations.push(location);
      return;
    }
    const existingName = Object.keys(variables).find((name) => variables[name] === value);
    candidates.push({
      id: makeId(),
      suggestedName: existingName ?? suggestion,
      value,
      sensitive,
      locations: [location],
      ...(existingName !== undefined ? { existingName } : {}),
      targets: [target],
    });
  };

  const { origin, segments } = splitUrl(request.url ?? "");
  if (origin) register(origin, "baseUrl", false, "URL", { kind: "origin" });
  segments.forEach((segment, index) => {
    if (isIdentifier(segment))
      register(segment, pathSegmentSuggestion(segments, index), false, `URL · /${segment}`, { kind: "pathSegment", index });
  });

  const auth = request.auth ?? { type: "none" };
  register(auth.bearerToken, "token", true, "Auth · Bearer token", { kind: "auth", field: "bearerToken" });
  register(auth.basicPassword, "password", true, "Auth · Basic password", { kind: "auth", field: "basicPassword" });
  register(auth.basicUsername, "username", false, "Auth · Basic username", { kind: "auth", field: "basicUsername" });
  register(auth.digestPassword, "password", true, "Auth · Digest password", { kind: "auth", field: "digestPassword" });
  register(auth.apiKeyValue, camel(auth.apiKeyKey || "apiKey"), true, "Auth · API key", { kind: "auth", field: "apiKeyValue" });

  for (const row of usableRows(request.headers)) {
    const key = row.key.trim();
    const folded = key.toLowerCase();
    if (!CREDENTIAL_HEADERS.has(folded)) continue;
    const scheme = SCHEME_VALUE.exec(row.value);
    const suggestion = folded === "authorization" || folded === "proxy-authorization" ? "token" : camel(key);
    const target = { kind: "header" as const, id: row.id, prefix: scheme ? `${scheme[1]} ` : "" };
    register(scheme ? scheme[2] : row.value, suggestion, true, `Header · ${key}`, target);
  }

  const secretRows = (rows: readonly KeyValuePair[] | undefined) =>
    usableRows(rows).filter((row) => row.type !== "file" && SECRET_KEY.test(row.key));
  for (const row of secretRows(request.params)) register(row.value, camel(row.key), true, `Query · ${row.key}`, { kind: "query", id: row.id });
  for (const row of secretRows(request.bodyParams))
    register(row.value, camel(row.key), true, `Body · ${row.key}`, { kind: "formField", id: row.id });

  if (!FORM_BODIES.has(request.bodyType ?? "none")) {
    for (const [token] of (request.bodyContent ?? "").matchAll(JWT)) register(token, "token", true, "Body", { kind: "body" });
    for (const [token] of (request.graphqlVariables ?? "").matchAll(JWT))
      register(token, "token", true, "GraphQL variables", { kind: "graphqlVariables" });
  }

  const taken = new Set([...Object.keys(variables), ...reservedNames].map((name) => name.toLowerCase()));
  for (const candidate of candidates) {
    if (candidate.existingName === undefined) candidate.suggestedName = freeName(candidate.suggestedName, taken);
    taken.add(candidate.suggestedName.toLowerCase());
  }
  return candidates;
}

function replaceRows(rows: KeyValuePair[], id: string, value: string): KeyValuePair[] {
  return rows.map((row) => (row.id === id ? { ...row, value } : row));
}

function applyTarget(request: HttpRequest, target: ExtractionTarget, value: string, placeholder: string): HttpRequest {
  switch (target.kind) {
    case "origin": {
      const parts = splitUrl(request.url);
      return parts.origin === value ? { ...request, url: joinUrl({ ...parts, origin: placeholder }) } : request;
    }
    case "pathSegment": {
      const parts = splitUrl(request.url);
      if (parts.segments[target.index] !== value) return request;
      const segments = parts.segments.map((segment, i) => (i === target.index ? placeholder : segment));
      return { ...request, url: joinUrl({ ...parts, segments }) };
    }
    case "header":
      return { ...request, headers: replaceRows(request.headers, target.id, target.prefix + placeholder) };
    case "query":
      return { ...request, params: replaceRows(request.params, target.id, placeholder) };
    case "formField":
      return { ...request, bodyParams: replaceRows(request.bodyParams, target.id, placeholder) };
    case "auth":
      return { ...request, auth: { ...request.auth, [target.field]: placeholder } };
    case "body":
      return { ...request, bodyContent: (request.bodyContent ?? "").split(value).join(placeholder) };
    case "graphqlVariables":
      return { ...request, graphqlVariables: (request.graphqlVariables ?? "").split(value).join(placeholder) };
  }
}

/** Rewrites the request to reference the chosen names; lists the variables still to be created. */
export function applyExtraction(request: HttpRequest, selections: readonly ExtractionSelection[]): ExtractionResult {
  let rewritten: HttpRequest = { ...request };
  const created: ExtractionResult["created"] = [];
  for (const selection of selections) {
    const placeholder = `{{${selection.name}}}`;
    for (const target of selection.targets) rewritten = applyTarget(rewritten, target, selection.value, placeholder);
    if (selection.name !== selection.existingName) created.push({ key: selection.name, value: selection.value });
  }
  return { request: rewritten, created };
}

/** A value as the list shows it: secrets mostly hidden, long values cut. */
export function displayValue(candidate: Pick<ExtractionCandidate, "value" | "sensitive">): string {
  const { value, sensitive } = candidate;
  const bullets = "••••••••";
  if (sensitive) return value.length <= 8 ? bullets : value.slice(0, 4) + bullets + value.slice(-2);
  return value.length > 48 ? `${value.slice(0, 48)}…` : value;
}
