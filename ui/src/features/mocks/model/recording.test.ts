import { describe, expect, it } from "vitest";
import { newRoute, newServer } from "./records";
import { normalisedMethod, recordedRoute, relativePath, routeToRecord, type ProxiedEntry } from "./recording";

describe("relative path", () => {
  it.each([
    ["/api/users", "/api", "/users"],
    ["/api/users?x=1", " /api/ ", "/users"],
    ["/api", "api", "/"],
    ["/apiary", "/api", "/apiary"],
    ["/users", "", "/users"],
    ["?x", "", "/"],
    ["/other/users", "/api", "/other/users"],
  ])("%s under %j is %s", (path, base, expected) => {
    expect(relativePath(path, base)).toBe(expected);
  });
});

describe("normalised method", () => {
  it.each([["get", "GET"], ["OPTIONS", "OPTIONS"], ["TRACE", "ANY"], ["", "ANY"], [null, "ANY"]])("%j → %s", (method, expected) => {
    expect(normalisedMethod(method)).toBe(expected);
  });
});

describe("recorded route", () => {
  it("keeps the answer but not the headers of one transfer, and switches templating off", () => {
    const route = recordedRoute({
      method: "post",
      path: "/api/users?page=2",
      status: 201,
      responseHeaders: { "Content-Type": "application/json", "Set-Cookie": "a=1", "content-length": "9", Vary: "Origin", "X-Trace": "t", Date: "today" },
      responseBody: '{"id":1}',
      basePath: "/api",
    });
    expect(route).toMatchObject({ method: "POST", path: "/users", description: "Recorded response" });
    expect(route.responses).toHaveLength(1);
    const response = route.responses[0]!;
    expect(response).toMatchObject({ name: "Recorded", isDefault: true, status: 201, templating: false, body: '{\n  "id": 1\n}' });
    expect(response.headers.map((header) => header.key)).toEqual(["Content-Type", "X-Trace"]);
  });

  it.each([
    ["an HTML body unchanged", "<p>hi</p>", "<p>hi</p>"],
    ["no body as empty", null, ""],
    ["a binary placeholder as it came", "[binary data, 10 bytes]", "[binary data, 10 bytes]"],
  ])("stores %s", (_, body, expected) => {
    expect(recordedRoute({ method: "GET", path: "/", status: 0, responseHeaders: {}, responseBody: body }).responses[0]).toMatchObject({ body: expected, status: 200 });
  });
});

describe("automatic recording", () => {
  const server = newServer({ id: "s1", basePath: "/api", record: true, proxyEnabled: true, routes: [newRoute({ method: "ANY", path: "/any" })] });
  const entry = (values: Partial<ProxiedEntry>): ProxiedEntry => ({
    serverId: "s1", method: "GET", path: "/api/users", status: 200, outcome: "proxied", responseHeaders: {}, responseBody: "[]", ...values,
  });

  it.each([
    ["an answer passed on", {}, "GET /users"],
    ["a 499", { status: 499 }, "GET /users"],
    ["a 502", { status: 502 }, null],
    ["an answer of the mock itself", { outcome: "matched" }, null],
    ["a server not in the list", { serverId: "gone" }, null],
    ["a path an ANY route answers", { method: "POST", path: "/api/any" }, null],
  ])("%s gives %j", (_, values, expected) => {
    const route = routeToRecord(entry(values), [server]);
    expect(route === null ? null : `${route.method} ${route.path}`).toBe(expected);
  });

  it("records nothing while the switch is off", () => {
    expect(routeToRecord(entry({}), [{ ...server, record: false }])).toBeNull();
  });

  it("records the second request to a path no more once the first became a route", () => {
    const first = routeToRecord(entry({}), [server])!;
    const afterFirst = { ...server, routes: [...server.routes, first] };
    expect(routeToRecord(entry({}), [afterFirst])).toBeNull();
    expect(routeToRecord(entry({ method: "DELETE" }), [afterFirst])).not.toBeNull();
  });
});
