import { describe, expect, it } from "vitest";
import petstoreSwagger2 from "../fixtures/petstore-swagger2.json";
import petstoreOpenApi3 from "../fixtures/petstore-openapi3.json";
import petstore3Part from "../fixtures/petstore3-part.json";
import { importServer } from "./importFile";
import { exportText } from "./storeText";
import { newServer, type MockServer } from "./records";

const load = (document: unknown, existing: MockServer[] = []) => importServer(JSON.stringify(document), existing);
const summary = (server: MockServer) => server.routes.map((route) => `${route.method} ${route.path}`);
const statuses = (server: MockServer, index: number) => server.routes[index]!.responses.map((response) => [response.status, response.isDefault]);

const openapi = (responses: object, extra: object = {}) => ({ openapi: "3.0.0", paths: { "/a": { get: { responses } } }, ...extra });

describe("import: formats and their errors", () => {
  it.each([
    ["not JSON", "openapi: 3.0.0\npaths: {}", "Invalid JSON. YAML specs: convert to JSON first."],
    ["a document of no known kind", '{"hello":1}', "Unrecognized format (expected Quorvelin, OpenAPI or Mockoon)"],
    ["a JSON list", "[1]", "Unrecognized format (expected Quorvelin, OpenAPI or Mockoon)"],
    ["openapi set to false", '{"openapi":false,"paths":{}}', "Unrecognized format (expected Quorvelin, OpenAPI or Mockoon)"],
    ["an OpenAPI document without paths", '{"openapi":"3.0.0"}', "Not an OpenAPI/Swagger document"],
    ["routes of an own export that are not a list", '{"kind":"quorvelin-mock-server","server":{"routes":{}}}', 'Invalid file: "routes" is not a list'],
    ["responses of an own export that are not a list", '{"kind":"quorvelin-mock-server","server":{"routes":[{"responses":"x"}]}}', 'Invalid file: "responses" is not a list'],
    ["rules of an own export that are not a list", '{"kind":"quorvelin-mock-server","server":{"routes":[{"responses":[{"rules":5}]}]}}', 'Invalid file: "rules" is not a list'],
    ["Mockoon routes that are not a list", '{"endpointPrefix":"","routes":"x"}', 'Invalid file: "routes" is not a list'],
    ["Mockoon responses that are not a list", '{"endpointPrefix":"","routes":[{"responses":{}}]}', 'Invalid file: "responses" is not a list'],
    ["Mockoon rules that are not a list", '{"endpointPrefix":"","routes":[{"responses":[{"rules":"a"}]}]}', 'Invalid file: "rules" is not a list'],
    ["a route that is not an object", '{"kind":"quorvelin-mock-server","server":{"routes":[1]}}', 'Invalid file: "routes" holds an entry that is not an object'],
  ])("refuses %s with its message", (_, text, message) => {
    expect(() => importServer(text, [])).toThrow(message);
  });

  it("takes only the file's own keys: prototype keys never reach a record", () => {
    const text = '{"kind":"quorvelin-mock-server","server":{"name":"P","__proto__":{"polluted":true},"constructor":{"prototype":{"bad":1}},"routes":[{"__proto__":{"x":1},"path":"/p"}]}}';
    const server = importServer(text, []);
    expect(Object.getPrototypeOf(server)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(server.routes[0])).toBe(Object.prototype);
    expect(Object.prototype.hasOwnProperty.call(server, "__proto__")).toBe(false);
    expect(Object.prototype.hasOwnProperty.call(server, "constructor")).toBe(false);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(server.routes[0]!.path).toBe("/p");
  });

  it("follows no reference out of the document into an object's prototype", () => {
    const server = load(openapi({ "200": { description: "ok", content: { "application/json": { schema: { $ref: "#/toString" } } } } }));
    expect(server.routes[0]!.responses[0]!.body).toBe("null");
  });

  it("keeps the port of an own export but gives other formats the free port", () => {
    const existing = [newServer({ port: 3000 })];
    expect(importServer(exportText(newServer({ port: 9999 })), existing).port).toBe(9999);
    expect(load(openapi({ "200": { description: "x" } }), existing).port).toBe(3001);
    expect(load({ endpointPrefix: "", routes: [] }, existing).port).toBe(3001);
    expect(load({ endpointPrefix: "", routes: [], port: 4010 }, existing).port).toBe(4010);
  });
});

describe("import: OpenAPI 3 and Swagger 2", () => {
  it.each([
    ["200, 404 and default give 200 (the default) and 404", { "404": { description: "gone" }, default: { description: "err" }, "200": { description: "ok" } }, [[200, true], [404, false]]],
    ["only default gives one default 500", { default: { description: "err" } }, [[500, true]]],
    ["no responses give one 200 named OK", {}, [[200, true]]],
    ["no 2xx makes the first one sorted the default", { "500": { description: "a" }, "404": { description: "b" } }, [[404, true], [500, false]]],
    ["a code with a suffix reads its leading digits; none gives 200", { "2XX": { description: "a" }, XYZ: { description: "b" } }, [[2, false], [200, true]]],
  ])("%s", (_, responses, expected) => {
    expect(statuses(load(openapi(responses)), 0)).toEqual(expected);
  });

  it("names responses by status and description and sets Content-Type only with a body", () => {
    const server = load(openapi({ "200": { description: "fine ", content: { "text/plain": { example: "hi" } } }, "404": { description: "" } }));
    expect(server.routes[0]!.responses.map((response) => [response.name, response.body, response.headers.map((header) => `${header.key}: ${header.value}`)])).toEqual([
      ["200 fine", '"hi"', ["Content-Type: application/json"]],
      ["404", "", []],
    ]);
    expect(server.name).toBe("Imported API");
  });

  it.each([
    ["the content's example", { "application/json": { example: { a: 1 }, schema: { type: "string" } } }, '{\n  "a": 1\n}'],
    ["the first of the content's examples", { "application/json": { examples: { one: { value: [1] }, two: { value: [2] } } } }, "[\n  1\n]"],
    ["the JSON content before another", { "application/xml": { example: "<a/>" }, "application/json": { example: 7 } }, "7"],
    ["the first content when there is no JSON one", { "text/csv": { example: "a,b" } }, '"a,b"'],
    ["a generated template without example", { "application/json": { schema: { type: "boolean" } } }, "{{randomBool}}"],
  ])("takes the body from %s", (_, content, body) => {
    expect(load(openapi({ "200": { description: "", content } })).routes[0]!.responses[0]!.body).toBe(body);
  });

  it.each([
    ["an absolute server URL", { servers: [{ url: "https://api.test/v1/" }] }, "/v1/"],
    ["a relative server URL", { servers: [{ url: "/api/v3" }] }, "/api/v3"],
    ["a root server URL", { servers: [{ url: "https://api.test/" }] }, ""],
    ["a URL that cannot be read", { servers: [{ url: "http://[bad" }] }, ""],
    ["Swagger's basePath", { basePath: "/v2" }, "/v2"],
    ["a server URL with variables, which take their defaults", { servers: [{ url: "{scheme}://api.test:{port}/{version}", variables: { scheme: { default: "https", enum: ["https", "http"] }, port: { default: "8443" }, version: { default: "v1" } } }] }, "/v1"],
  ])("reads the base path of %s", (_, extra, basePath) => {
    expect(load(openapi({}, extra)).basePath).toBe(basePath);
  });

  it("writes a whole braced segment as a parameter and keeps braces inside a segment, which the route syntax reads", () => {
    const paths = { "/lists.{format}": { get: {} }, "/lists/{id}/reviews/{id2}.{format}": { get: {} }, "/{name}:cancel": { post: {} } };
    expect(summary(load({ openapi: "3.0.0", paths }))).toEqual(["GET /lists.{format}", "GET /lists/:id/reviews/{id2}.{format}", "POST /{name}:cancel"]);
  });

  it("the Swagger 2 Petstore: operations in order, Swagger examples and definitions", () => {
    const server = load(petstoreSwagger2);
    expect(server).toMatchObject({ name: "Swagger Petstore", basePath: "/v2", port: 3000 });
    expect(summary(server)).toEqual([
      "POST /pet", "PUT /pet", "GET /pet/findByStatus", "GET /pet/:petId", "DELETE /pet/:petId", "GET /store/inventory", "GET /store/order/:orderId", "GET /user/logout",
    ]);
    expect(server.routes[0]!.description).toBe("Add a new pet to the store");
    expect(statuses(server, 1)).toEqual([[400, true], [404, false], [405, false]]);
    expect(statuses(server, 7)).toEqual([[500, true]]);
    const pet = server.routes[3]!.responses[0]!.body;
    expect(pet).toBe(
      [
        "{",
        '  "id": {{randomInt 1 10000}},',
        '  "category": {',
        '    "id": {{randomInt 1 10000}},',
        '    "name": "{{faker.fullName}}"',
        "  },",
        '  "name": "doggie",',
        '  "photoUrls": [',
        "    {{#repeat 2 5}}",
        '    "{{faker.avatar}}"',
        "    {{/repeat}}",
        "  ],",
        '  "tags": [',
        "    {{#repeat 2 5}}",
        "    {",
        '      "id": {{randomInt 1 10000}},',
        '      "name": "{{faker.fullName}}"',
        "    }",
        "    {{/repeat}}",
        "  ],",
        "  \"status\": \"{{randomItem 'available' 'pending' 'sold'}}\"",
        "}",
      ].join("\n"),
    );
    const order = server.routes[6]!.responses[0]!.body;
    expect(order).toContain('"shipDate": "{{faker.pastDate}}"');
    expect(order).toContain('"petId": {{randomInt 1 10000}}');
    expect(order).toContain('"quantity": {{randomInt 0 1000}}');
    expect(order).toContain('"complete": {{randomBool}}');
  });

  it("the OpenAPI 3 Petstore: servers' path, default left out beside 200, kept beside 201", () => {
    const server = load(petstoreOpenApi3);
    expect(server).toMatchObject({ name: "Swagger Petstore", basePath: "/v1" });
    expect(summary(server)).toEqual(["GET /pets", "POST /pets", "GET /pets/:petId"]);
    expect(server.routes.map((route) => route.description)).toEqual(["List all pets", "Create a pet", "Info for a specific pet"]);
    expect(statuses(server, 0)).toEqual([[200, true]]);
    expect(statuses(server, 1)).toEqual([[201, true], [500, false]]);
    expect(server.routes[1]!.responses[1]!.body).toBe('{\n  "code": {{randomInt 0 1000}},\n  "message": "{{faker.sentence}}"\n}');
    expect(server.routes[0]!.responses[0]!.body.startsWith("[\n  {{#repeat 2 5}}\n  {\n    \"id\": {{randomInt 1 10000}},")).toBe(true);
  });

  it("a larger OpenAPI 3 document: every operation, schema examples kept, bodies that parse once the tags are filled", () => {
    const server = load(petstore3Part);
    expect(server).toMatchObject({ name: "Swagger Petstore - OpenAPI 3.0", basePath: "/api/v3" });
    expect(server.routes).toHaveLength(11);
    const user = server.routes.find((route) => route.path === "/user/:username" && route.method === "GET")!;
    expect(JSON.parse(user.responses[0]!.body)).toMatchObject({ id: 10, username: "theUser", email: "john@email.com" });
    const login = server.routes.find((route) => route.path === "/user/login")!;
    expect(login.responses[0]!.body).toBe('"{{faker.word}}"');
    // Stand-ins for the tags show that every generated body is JSON around its tags.
    for (const route of server.routes) {
      for (const response of route.responses) {
        if (response.body === "") continue;
        const filled = response.body
          .replace(/^\s*\{\{#repeat \d+ \d+\}\}\n|\n\s*\{\{\/repeat\}\}/gm, "")
          .replace(/"\{\{[^}]*\}\}"/g, '"x"')
          .replace(/\{\{[^}]*\}\}/g, "1");
        expect(() => JSON.parse(filled), `${route.method} ${route.path} ${response.status}`).not.toThrow();
      }
    }
  });
});

describe("import: Mockoon environments", () => {
  const environment = {
    name: "Shop",
    endpointPrefix: "v1",
    port: 3005,
    latency: 20,
    cors: false,
    proxyMode: true,
    proxyHost: "http://127.0.0.1:9",
    headers: [{ key: "X-Shop", value: "1" }],
    data: [{ id: "b1", name: "Items", value: '[{"id":1}]' }],
    routes: [
      {
        type: "http", method: "post", endpoint: "/orders", documentation: "Place", responseMode: "SEQUENTIAL",
        responses: [
          {
            label: "", statusCode: 201, body: "{}", headers: [{ key: "Content-Type", value: "application/json" }], latency: 5, default: true, rulesOperator: "AND",
            bodyType: "INLINE",
            rules: [
              { target: "body", modifier: "user.id", value: "1", operator: "equals", invert: true },
              { target: "params", modifier: "id", value: 7, operator: "regex" },
              { target: "header", modifier: "x-a", value: "", operator: "null" },
              { target: "request_number", modifier: "", value: "1", operator: "equals" },
              { target: "cookie", operator: "equals" },
            ],
          },
          {},
        ],
      },
      { type: "crud", endpoint: "items", responseMode: "RANDOM", responses: [{ databucketID: "" }, { databucketID: "b1" }] },
      { type: "crud", endpoint: "missing", responses: [{ databucketID: "nope" }] },
      { method: "trace" },
      {},
    ],
  };

  it("reads the environment's settings", () => {
    const server = load(environment);
    expect(server).toMatchObject({ name: "Shop", port: 3005, basePath: "/v1", cors: false, latencyMs: 20, proxyEnabled: true, proxyTarget: "http://127.0.0.1:9" });
    expect(server.headers).toMatchObject([{ key: "X-Shop", value: "1", enabled: true }]);
  });

  it("turns routes into HTTP and CRUD routes, CRUD data from the data buckets", () => {
    const server = load(environment);
    expect(server.routes.map((route) => [route.method, route.path, route.kind, route.responseMode])).toEqual([
      ["POST", "/orders", "http", "sequential"],
      ["ANY", "/items", "crud", "random"],
      ["ANY", "/missing", "crud", "rules"],
      ["ANY", "/", "http", "rules"],
      ["GET", "/", "http", "rules"],
    ]);
    expect(server.routes[0]!.description).toBe("Place");
    expect(server.routes[1]!.crudData).toBe('[{"id":1}]');
    expect(server.routes[1]!.responses).toEqual([]);
    expect(server.routes[2]!.crudData).toBe("[]");
  });

  it("reads responses and keeps the rules of known targets only", () => {
    const [first, second] = load(environment).routes[0]!.responses;
    expect(first).toMatchObject({ name: "201", status: 201, body: "{}", latencyMs: 5, isDefault: true, rulesOperator: "and", bodyType: "inline" });
    expect(first!.headers).toMatchObject([{ key: "Content-Type", value: "application/json", enabled: true }]);
    expect(first!.rules.map((rule) => [rule.target, rule.key, rule.operator, rule.value])).toEqual([
      ["body", "user.id", "notEquals", "1"],
      ["param", "id", "regex", "7"],
      ["header", "x-a", "notExists", ""],
      ["cookie", "", "equals", ""],
    ]);
    expect(second).toMatchObject({ name: "200", status: 200, body: "", isDefault: false, rulesOperator: "or", rules: [] });
  });

  it("names an environment without a name and puts no base path for an empty prefix", () => {
    expect(load({ endpointPrefix: "", routes: [] })).toMatchObject({ name: "Mockoon import", basePath: "", cors: true });
  });
});
