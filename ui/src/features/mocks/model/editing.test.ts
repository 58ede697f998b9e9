import { describe, expect, it } from "vitest";
import { baseAddress, curlCommand, routeAddress } from "./addresses";
import { appendLog, LOG_LIMIT, sourceOf, visibleEntries } from "./logs";
import { searchSnippets } from "./palette";
import { newResponse, newRoute, newRule, newServer } from "./records";
import { addResponse, deleteResponse, duplicateResponse, setDefaultResponse } from "./responses";
import type { MockLogEntry } from "./wire";

describe("addresses", () => {
  const server = newServer({ port: 3000 });
  const running = { id: server.id, running: true, port: 3000, url: "http://127.0.0.1:3000" };

  it.each([
    ["", "/users/:id", undefined, "http://localhost:3000/users/:id"],
    ["/api/", " users ", undefined, "http://localhost:3000/api/users"],
    ["", "/", undefined, "http://localhost:3000/"],
    ["api", "/", running, "http://127.0.0.1:3000/api"],
  ])("base %j and route %j give %s", (basePath, path, status, expected) => {
    expect(routeAddress({ ...server, basePath }, newRoute({ path }), status)).toBe(expected);
  });

  it("the base address adds the base path without its slashes", () => {
    expect(baseAddress({ ...server, basePath: "/v1/" }, undefined)).toBe("http://localhost:3000/v1");
    expect(baseAddress(server, running)).toBe("http://127.0.0.1:3000");
  });

  it.each([
    [newRoute({ method: "GET", path: "/users/:id" }), "curl -X GET 'http://localhost:3000/users/1'"],
    [newRoute({ method: "ANY", path: "/a/:x_1/b/:y" }), "curl -X GET 'http://localhost:3000/a/1/b/1'"],
    [newRoute({ method: "ANY", kind: "crud", path: "/todos" }), "curl -X GET 'http://localhost:3000/todos'"],
    [newRoute({ method: "POST", path: "/users" }), "curl -X POST 'http://localhost:3000/users' \\\n  -H 'Content-Type: application/json' \\\n  -d '{}'"],
  ])("copies %#'s cURL command", (route, command) => {
    expect(curlCommand(server, route, undefined)).toBe(command);
  });

  it("leaves the port of the address alone when replacing path parameters", () => {
    expect(curlCommand(server, newRoute({ path: "/:id" }), running)).toBe("curl -X GET 'http://127.0.0.1:3000/1'");
  });
});

const entry = (values: Partial<MockLogEntry>): MockLogEntry => ({
  id: "e", serverId: "s", timestamp: "2026-01-01T10:00:00Z", method: "GET", path: "/a", query: "", requestHeaders: {}, requestBody: null,
  status: 200, responseHeaders: {}, responseBody: null, durationMs: 1, routeId: null, responseId: null, outcome: "matched", remoteAddr: "127.0.0.1", ...values,
});

describe("log", () => {
  it("keeps the latest 1000 entries of all servers", () => {
    const full = Array.from({ length: LOG_LIMIT }, (_, index) => entry({ id: `old${index}`, serverId: index === 0 ? "first" : "s" }));
    const next = appendLog(full, [entry({ id: "new" })]);
    expect(next).toHaveLength(LOG_LIMIT);
    expect(next[0]!.id).toBe("old1");
    expect(next.at(-1)!.id).toBe("new");
  });

  it.each([
    ["a method", { text: "post", unmatchedOnly: false }, ["2"]],
    ["a query", { text: "?page=2", unmatchedOnly: false }, ["3"]],
    ["a status", { text: "404", unmatchedOnly: false }, ["3"]],
    ["unmatched only", { text: "", unmatchedOnly: true }, ["4", "3"]],
    ["nothing", { text: "", unmatchedOnly: false }, ["4", "3", "2", "1"]],
  ])("filters by %s, newest first, this server only", (_, filter, expected) => {
    const log = [
      entry({ id: "1" }),
      entry({ id: "2", method: "POST" }),
      entry({ id: "other", serverId: "x" }),
      entry({ id: "3", query: "page=2", status: 404, outcome: "notFound" }),
      entry({ id: "4", outcome: "proxied" }),
    ];
    expect(visibleEntries(log, "s", filter).map((each) => each.id)).toEqual(expected);
  });

  it.each([
    ["matched", "mock"], ["crud", "crud"], ["proxied", "proxy"], ["notFound", "no match"], ["cors", "preflight"],
    ["chaos", "chaos"], ["fault", "fault"], ["error", "error"], ["something new", "error"], ["toString", "error"],
  ])("labels the outcome %s as %s", (outcome, label) => {
    expect(sourceOf(outcome).label).toBe(label);
  });
});

describe("responses of a route", () => {
  const three = () => newRoute({ responses: [newResponse({ name: "A", isDefault: true }), newResponse({ name: "B" }), newResponse({ name: "C" })] });

  it("deleting the default of three makes the first remaining one the default and selects it", () => {
    const route = three();
    const { route: after, selected } = deleteResponse(route, route.responses[0]!.id);
    expect(after.responses.map((response) => [response.name, response.isDefault])).toEqual([["B", true], ["C", false]]);
    expect(selected).toBe(after.responses[0]!.id);
    expect(deleteResponse(newRoute({ responses: [] }), "x").selected).toBeNull();
  });

  it("a response added to a route without any becomes its default; the next ones do not", () => {
    const first = addResponse(newRoute({ responses: [] })).route;
    expect(first.responses.map((response) => [response.name, response.isDefault])).toEqual([["Response 1", true]]);
    const second = addResponse(first).route;
    expect(second.responses[1]).toMatchObject({ name: "Response 2", isDefault: false });
  });

  it("a duplicate gets new ids for itself and its rules, is not the default, and is named after the original", () => {
    const route = newRoute({ responses: [newResponse({ name: "", status: 404, isDefault: true, rules: [newRule()] })] });
    const { route: after, selected } = duplicateResponse(route, route.responses[0]!.id)!;
    const copy = after.responses[1]!;
    expect(copy).toMatchObject({ id: selected, name: "404 copy", isDefault: false });
    expect(copy.id).not.toBe(route.responses[0]!.id);
    expect(copy.rules[0]!.id).not.toBe(route.responses[0]!.rules[0]!.id);
  });

  it("setting a default leaves exactly one", () => {
    const route = three();
    const after = setDefaultResponse(route, route.responses[2]!.id);
    expect(after.responses.map((response) => response.isDefault)).toEqual([false, false, true]);
  });
});

describe("template palette search", () => {
  it("finds by snippet or description, ignoring case, and hides groups left empty", () => {
    const found = searchSnippets("DATE");
    expect(found.map((group) => group.title)).toEqual(["Faker"]);
    expect(found[0]!.entries.map((each) => each.snippet)).toEqual(["{{faker.pastDate}}", "{{faker.futureDate}}"]);
    expect(searchSnippets("condicional")[0]!.entries).toHaveLength(2);
    expect(searchSnippets("zzzz")).toEqual([]);
  });
});
