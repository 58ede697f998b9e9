// A mock server from a Mockoon environment file.
import { objectListField, type JsonObject } from "./ownJson";
import { HTTP_METHODS, newHeader, newResponse, newRoute, newRule, newServer, type MockKeyValue, type MockMethod, type MockResponse, type MockRoute, type MockRule, type MockServer, type ResponseMode, type RuleTarget } from "./records";

const RULE_TARGETS: Record<string, RuleTarget> = {
  body: "body",
  query: "query",
  header: "header",
  params: "param",
  cookie: "cookie",
  method: "method",
  path: "path",
};

const text = (value: unknown, fallback = "") => (typeof value === "string" ? value : fallback);
const numberOr = (value: unknown, fallback: number) => (typeof value === "number" ? value : fallback);

function headersOf(owner: JsonObject): MockKeyValue[] {
  return objectListField(owner, "headers").map((header) => newHeader(text(header.key), text(header.value)));
}

function ruleOf(rule: JsonObject): MockRule | null {
  const target = typeof rule.target === "string" && Object.prototype.hasOwnProperty.call(RULE_TARGETS, rule.target) ? RULE_TARGETS[rule.target]! : null;
  if (target === null) return null;
  const operator = rule.operator === "regex" ? "regex" : rule.operator === "null" ? "notExists" : rule.invert ? "notEquals" : "equals";
  const value = rule.value === undefined || rule.value === null ? "" : typeof rule.value === "string" ? rule.value : JSON.stringify(rule.value);
  return newRule({ target, key: text(rule.modifier), operator, value });
}

function responseOf(response: JsonObject): MockResponse {
  const status = numberOr(response.statusCode, 200);
  return newResponse({
    name: text(response.label) || String(status),
    status,
    body: text(response.body),
    headers: headersOf(response),
    latencyMs: numberOr(response.latency, 0),
    isDefault: Boolean(response.default),
    bodyType: response.bodyType === "FILE" ? "file" : "inline",
    filePath: text(response.filePath),
    rulesOperator: response.rulesOperator === "AND" ? "and" : "or",
    rules: objectListField(response, "rules").map(ruleOf).filter((rule): rule is MockRule => rule !== null),
  });
}

function methodOf(method: unknown): MockMethod {
  const upper = text(method, "GET").toUpperCase();
  return (HTTP_METHODS as readonly string[]).includes(upper) ? (upper as MockMethod) : "ANY";
}

const MODES: Record<string, ResponseMode> = { SEQUENTIAL: "sequential", RANDOM: "random" };

function routeOf(route: JsonObject, buckets: Map<string, string>): MockRoute {
  const responses = objectListField(route, "responses");
  const endpoint = text(route.endpoint);
  const common = {
    path: `/${endpoint.replace(/^\//, "")}`,
    description: text(route.documentation),
    enabled: true,
    responseMode: (typeof route.responseMode === "string" && MODES[route.responseMode]) || "rules",
  } as const;
  if (route.type === "crud") {
    const bucketId = responses.find((response) => typeof response.databucketID === "string" && response.databucketID !== "")?.databucketID as string | undefined;
    return newRoute({ ...common, method: "ANY", kind: "crud", responses: [], crudData: (bucketId !== undefined && buckets.get(bucketId)) || "[]" });
  }
  return newRoute({ ...common, method: methodOf(route.method), kind: "http", responses: responses.map(responseOf) });
}

function bucketsOf(environment: JsonObject): Map<string, string> {
  const buckets = new Map<string, string>();
  for (const bucket of objectListField(environment, "data")) {
    if (typeof bucket.id === "string") buckets.set(bucket.id, text(bucket.value));
  }
  return buckets;
}

export function serverFromMockoon(environment: JsonObject, freePortNumber: number): MockServer {
  const buckets = bucketsOf(environment);
  const prefix = text(environment.endpointPrefix);
  return newServer({
    name: text(environment.name) || "Mockoon import",
    port: numberOr(environment.port, freePortNumber),
    basePath: prefix === "" ? "" : `/${prefix}`,
    cors: typeof environment.cors === "boolean" ? environment.cors : true,
    latencyMs: numberOr(environment.latency, 0),
    headers: headersOf(environment),
    proxyEnabled: Boolean(environment.proxyMode),
    proxyTarget: text(environment.proxyHost),
    routes: objectListField(environment, "routes").map((route) => routeOf(route, buckets)),
  });
}

export const looksLikeMockoon = (document: JsonObject) => Object.prototype.hasOwnProperty.call(document, "endpointPrefix") && document.routes !== undefined;
