import { describe, expect, it } from "vitest";
import { freePort } from "./freePort";
import { newResponse, newRoute, newRule, newServer } from "./records";
import { blankServer, newCrudRoute, newHttpRoute, sampleServer } from "./starters";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("new records", () => {
  it("give every record a fresh version-4 id and let the caller replace defaults field by field", () => {
    const route = newRoute({ path: "/x" });
    expect(route.id).toMatch(UUID);
    expect(route.id).not.toBe(newRoute().id);
    expect(route).toMatchObject({ enabled: true, method: "GET", path: "/x", kind: "http", responseMode: "rules", crudIdField: "id", crudData: "[]" });
    expect(route.responses).toHaveLength(1);
    expect(route.responses[0]).toMatchObject({ isDefault: true, name: "Default", status: 200, templating: true, fault: "none", rulesOperator: "and" });
    expect(newRule()).toMatchObject({ target: "header", key: "", operator: "equals", value: "" });
    expect(newResponse({ status: 404 })).toMatchObject({ status: 404, isDefault: false, bodyType: "inline", latencyMs: 0 });
  });

  it("start a server stopped on 3000 with chaos off at a 10% rate", () => {
    expect(newServer()).toMatchObject({
      name: "New Mock API", port: 3000, exposeLan: false, basePath: "", cors: true, proxyEnabled: false, record: false, autoStart: false,
      chaos: { enabled: false, errorRate: 10, errorStatus: 500, jitterMs: 0 }, routes: [],
    });
  });

  it("never share the chaos object between two servers", () => {
    const first = newServer();
    first.chaos.enabled = true;
    expect(newServer().chaos.enabled).toBe(false);
  });
});

describe("free port", () => {
  it.each([
    [[], 3000],
    [[3000], 3001],
    [[3001, 3000, 3003], 3002],
    [[8080], 3000],
  ])("with ports %j in use gives %i", (ports, expected) => {
    expect(freePort(ports.map((port) => ({ port })))).toBe(expected);
  });
});

describe("starting content", () => {
  it("a blank server has /hello answering the time, on the free port", () => {
    const server = blankServer([newServer({ port: 3000 })]);
    expect(server.port).toBe(3001);
    expect(server.routes.map((route) => route.path)).toEqual(["/hello"]);
    const body = server.routes[0]!.responses[0]!.body;
    expect(body).toBe('{\n  "message": "Hello from Quorvelin mock",\n  "at": "{{now}}"\n}');
  });

  it("new routes: HTTP on /new-route, CRUD on /items with one item and no responses", () => {
    expect(newHttpRoute()).toMatchObject({ path: "/new-route", kind: "http" });
    const crud = newCrudRoute();
    expect(crud).toMatchObject({ kind: "crud", method: "ANY", path: "/items", responses: [] });
    expect(JSON.parse(crud.crudData)).toEqual([{ id: 1, name: "First item" }]);
    expect(crud.crudData.split("\n")).toEqual(["[", '  { "id": 1, "name": "First item" }', "]"]);
  });

  it("the sample server has its four routes in order, with one default response each HTTP route", () => {
    const sample = sampleServer([]);
    expect(sample).toMatchObject({ name: "Sample API", port: 3000, basePath: "/api" });
    expect(sample.routes.map((route) => `${route.method} ${route.path} ${route.kind}`)).toEqual([
      "GET /users http", "GET /users/:id http", "POST /login http", "ANY /todos crud",
    ]);
    for (const route of sample.routes.filter((each) => each.kind === "http")) {
      expect(route.responses.filter((response) => response.isDefault)).toHaveLength(1);
    }
    const [users, user, login, todos] = sample.routes;
    expect(users!.responses[0]!.body).toContain('  {{#repeat 5}}\n  {\n    "id": {{add @index 1}},');
    expect(user!.responses[1]).toMatchObject({ name: "Not found", status: 404, rules: [{ target: "param", key: "id", operator: "equals", value: "0" }] });
    expect(login!.responses.map((response) => [response.name, response.status, response.isDefault])).toEqual([
      ["Success", 200, false], ["Invalid credentials", 401, true],
    ]);
    expect(login!.responses[0]!.rules[0]).toMatchObject({ target: "body", key: "password", value: "gravel" });
    expect(JSON.parse(todos!.crudData)).toEqual([
      { id: 1, title: "Write the mock", done: true },
      { id: 2, title: "Ship the feature", done: false },
    ]);
    expect(todos!.responses).toEqual([]);
  });
});
