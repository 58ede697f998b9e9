// Answers passed through to the real server turned into routes.
import { indentedWhenJson } from "./format";
import { HTTP_METHODS, newHeader, newResponse, newRoute, type MockMethod, type MockRoute, type MockServer } from "./records";

/** The request path under the base path: "/api/users?x" under "api/" → "/users". */
export function relativePath(path: string, basePath: string): string {
  const base = `/${basePath.trim().replace(/^\/+|\/+$/g, "")}`;
  const bare = path.split("?")[0] || "/";
  if (base !== "/" && (bare === base || bare.startsWith(`${base}/`))) return bare.slice(base.length) || "/";
  return bare;
}

export function normalisedMethod(method: string | null | undefined): MockMethod {
  const upper = (method ?? "").toUpperCase();
  return (HTTP_METHODS as readonly string[]).includes(upper) ? (upper as MockMethod) : "ANY";
}

// Headers that belong to one transfer or one real server, not to the recorded answer.
const DROPPED_HEADERS = new Set([
  "content-length", "content-encoding", "transfer-encoding", "connection", "keep-alive", "date", "server", "alt-svc",
  "set-cookie", "strict-transport-security", "vary", "access-control-allow-origin", "access-control-allow-credentials",
]);

export interface RecordedAnswer {
  method: string | null | undefined;
  path: string;
  status: number | null | undefined;
  responseHeaders: Record<string, string>;
  responseBody: string | null | undefined;
  basePath?: string;
}

export function recordedRoute(answer: RecordedAnswer): MockRoute {
  const headers = Object.entries(answer.responseHeaders)
    .filter(([name]) => !DROPPED_HEADERS.has(name.toLowerCase()))
    .map(([name, value]) => newHeader(name, value));
  const body = answer.responseBody ? indentedWhenJson(answer.responseBody) : "";
  return newRoute({
    method: normalisedMethod(answer.method),
    path: relativePath(answer.path, answer.basePath ?? ""),
    description: "Recorded response",
    responses: [newResponse({ name: "Recorded", isDefault: true, status: answer.status || 200, templating: false, headers, body })],
  });
}

export interface ProxiedEntry {
  serverId: string;
  method: string;
  path: string;
  status: number;
  outcome: string;
  responseHeaders: Record<string, string>;
  responseBody: string | null;
}

/** The route to add for a log entry while its server records, or null when nothing is added. */
export function routeToRecord(entry: ProxiedEntry, servers: readonly MockServer[]): MockRoute | null {
  if (entry.outcome !== "proxied" || entry.status >= 500) return null;
  const server = servers.find((candidate) => candidate.id === entry.serverId);
  if (!server?.record) return null;
  const path = relativePath(entry.path, server.basePath);
  const known = server.routes.some((route) => route.path === path && (route.method === "ANY" || route.method === entry.method));
  if (known) return null;
  return recordedRoute({ ...entry, basePath: server.basePath });
}
