// The addresses the screen shows and copies: the server's base address, a route's address and
// its cURL command.
import type { MockRoute, MockServer } from "./records";
import type { MockServerStatus } from "./wire";

const trimSlashes = (text: string) => text.trim().replace(/^\/+|\/+$/g, "");

const origin = (server: MockServer, status: MockServerStatus | undefined) => status?.url ?? `http://localhost:${server.port}`;

/** "http://localhost:3000/api" */
export function baseAddress(server: MockServer, status: MockServerStatus | undefined): string {
  const base = trimSlashes(server.basePath);
  return base === "" ? origin(server, status) : `${origin(server, status)}/${base}`;
}

/** "http://localhost:3000/api/users/:id" */
export function routeAddress(server: MockServer, route: MockRoute, status: MockServerStatus | undefined): string {
  const parts = [trimSlashes(server.basePath), trimSlashes(route.path)].filter((part) => part !== "");
  return `${origin(server, status)}/${parts.join("/")}`;
}

const WITH_BODY = new Set(["POST", "PUT", "PATCH"]);

export function curlCommand(server: MockServer, route: MockRoute, status: MockServerStatus | undefined): string {
  const method = route.kind === "crud" || route.method === "ANY" ? "GET" : route.method;
  const address = routeAddress(server, route, status);
  const schemeAndHost = /^[a-z]+:\/\/[^/]*/i.exec(address)?.[0] ?? "";
  const path = address.slice(schemeAndHost.length).replace(/:[A-Za-z0-9_]+/g, "1");
  const command = `curl -X ${method} '${schemeAndHost}${path}'`;
  if (!WITH_BODY.has(method)) return command;
  return `${command} \\\n  -H 'Content-Type: application/json' \\\n  -d '{}'`;
}
