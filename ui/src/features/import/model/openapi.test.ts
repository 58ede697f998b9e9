import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FolderNode, RequestNode } from "@/features/workspace";
import { importDocument } from "./importDocument";
import { exampleOf, importOpenApi, OPENAPI_FAILED } from "./openapi";

const fixture = (name: string) => readFileSync(new URL(`../fixtures/${name}`, import.meta.url), "utf8");
const NOW = new Date("2026-01-02T03:04:05.678Z");

function counter() {
  let n = 0;
  return () => `id-${++n}`;
}

const imported = (doc: unknown) => {
  const folder = importOpenApi(typeof doc === "string" ? doc : JSON.stringify(doc), counter(), () => NOW);
  if (!folder) throw new Error("import failed");
  return folder;
};
const openapi = (paths: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({ openapi: "3.0.0", info: { title: "T" }, paths, ...extra });
const firstRequest = (doc: unknown) => (imported(doc).children[0] as RequestNode).request;
const pairs = (rows: { key: string; value: string }[]) => rows.map((r) => [r.key, r.value]);

// The shape of real services' descriptions: the scheme and port chosen through variables.
const SERVER_WITH_VARIABLES = {
  url: "{scheme}://api.example.test:{port}/v1",
  variables: { scheme: { default: "https", enum: ["https", "http"] }, port: { default: "8443" } },
};

describe("importOpenApi: base URL and root", () => {
  it.each<[string, Record<string, unknown>, string | undefined, string]>([
    ["the first server, as written", { openapi: "3.0.1", servers: [{ url: "/api" }, { url: "http://second" }] }, "/api", "{{baseUrl}}/users"],
    ["no servers", { openapi: "3.0.1" }, undefined, "/users"],
    ["an empty server list", { openapi: "3.0.1", servers: [] }, undefined, "/users"],
    ["Swagger host and base path", { swagger: "2.0", host: "api.example.test", basePath: "/v2" }, "https://api.example.test/v2", "{{baseUrl}}/users"],
    ["Swagger host without base path", { swagger: "2.0", host: "api.example.test" }, "https://api.example.test", "{{baseUrl}}/users"],
    ["Swagger without host", { swagger: "2.0", basePath: "/v2" }, undefined, "/users"],
    ["server variables take their defaults", { openapi: "3.0.1", servers: [SERVER_WITH_VARIABLES] }, "https://api.example.test:8443/v1", "{{baseUrl}}/users"],
    ["a server variable without a default stays as written", { openapi: "3.0.1", servers: [{ url: "https://{region}.example.test/{version}", variables: { region: { enum: ["eu"] }, version: { default: "v2" } } }] }, "https://{region}.example.test/v2", "{{baseUrl}}/users"],
  ])("%s", (_name, head, baseUrl, url) => {
    const root = imported({ ...head, paths: { "/users": { get: {} } } });
    expect((root.variables ?? []).map((v) => [v.key, v.value])).toEqual(baseUrl === undefined ? [] : [["baseUrl", baseUrl]]);
    expect((root.children[0] as RequestNode).request.url).toBe(url);
  });

  it("names the root after the title, open", () => {
    expect(imported(openapi({}))).toMatchObject({ name: "T", isOpen: true, children: [] });
    expect(imported({ openapi: "3.0.0", paths: {} }).name).toBe("Imported Collection");
  });
});

describe("importOpenApi: operations", () => {
  it("reads the methods of each path item in document order, skipping other members", () => {
    const root = imported(
      openapi({
        "/a": { summary: "s", description: "d", parameters: [], get: {}, TRACE: {}, "x-ext": {}, Delete: {} },
        "/b": { post: {}, options: {}, head: {}, put: {}, patch: {} },
      }),
    );
    expect((root.children as RequestNode[]).map((n) => n.name)).toEqual(["GET /a", "DELETE /a", "POST /b", "OPTIONS /b", "HEAD /b", "PUT /b", "PATCH /b"]);
  });

  it("names a request by summary, else operation id, else method and path", () => {
    const root = imported(openapi({ "/a": { get: { summary: "List", operationId: "list" }, post: { operationId: "create" }, put: {} } }));
    expect((root.children as RequestNode[]).map((n) => n.request.name)).toEqual(["List", "create", "PUT /a"]);
  });

  it("files tagged operations into closed folders by first tag, sorted, before the untagged ones", () => {
    const root = imported(
      openapi({
        "/u": { get: { tags: ["users"] }, post: { tags: [] } },
        "/a": { get: { tags: ["admin", "users"] } },
        "/z": { get: {} },
        "/u2": { delete: { tags: ["users"] } },
      }),
    );
    expect(root.children.map((n) => [n.type, n.name])).toEqual([
      ["folder", "admin"],
      ["folder", "users"],
      ["request", "POST /u"],
      ["request", "GET /z"],
    ]);
    expect(root.children[1]).toMatchObject({ isOpen: false, variables: [] });
    expect((root.children[1] as FolderNode).children.map((n) => n.name)).toEqual(["GET /u", "DELETE /u2"]);
  });

  it("makes query and header rows of the operation's own parameters, with a default or example as text", () => {
    const request = firstRequest(
      openapi(
        {
          "/a/{id}": {
            parameters: [{ name: "shared", in: "query" }],
            get: {
              parameters: [
                { name: "limit", in: "query", default: 10 },
                { name: "zero", in: "query", default: 0, example: 5 },
                { name: "off", in: "query", default: false },
                { name: "none", in: "query" },
                { name: "X-Trace", in: "header", example: "abc" },
                { name: "id", in: "path", example: "7" },
                { name: "c", in: "cookie" },
                { $ref: "#/components/parameters/Page" },
              ],
            },
          },
        },
        { components: { parameters: { Page: { name: "page", in: "query", example: 2 } } } },
      ),
    );
    expect(pairs(request.params)).toEqual([
      ["limit", "10"],
      ["zero", "5"],
      ["off", ""],
      ["none", ""],
      ["page", "2"],
    ]);
    expect(pairs(request.headers)).toEqual([["X-Trace", "abc"]]);
    expect(request).toMatchObject({ url: "/a/{id}", bodyType: "none", bodyContent: "", bodyParams: [], auth: { type: "none" } });
  });

  it.each<[string, unknown]>([
    ["OpenAPI request body", openapi({ "/p": { post: { requestBody: { content: { "application/json": { schema: { type: "object", properties: { n: { type: "integer" } } } } } } } } })],
    ["Swagger body parameter", { swagger: "2.0", paths: { "/p": { post: { parameters: [{ in: "query", name: "q" }, { in: "body", name: "b", schema: { properties: { n: { type: "number" } } } }] } } } }],
  ])("builds a JSON body and its content type from the %s", (_name, doc) => {
    const request = firstRequest(doc);
    expect(request.bodyType).toBe("json");
    expect(request.bodyContent).toBe('{\n  "n": 0\n}');
    expect(pairs(request.headers).at(-1)).toEqual(["Content-Type", "application/json"]);
  });

  it("makes no body of a request body without JSON content", () => {
    const request = firstRequest(openapi({ "/p": { post: { requestBody: { content: { "text/plain": { schema: { type: "string" } } } } } } }));
    expect(request).toMatchObject({ bodyType: "none", bodyContent: "", headers: [] });
  });
});

describe("exampleOf", () => {
  const now = () => NOW;
  it.each<[string, unknown, unknown]>([
    ["no schema", undefined, {}],
    ["date-time text", { type: "string", format: "date-time", example: "x" }, "2026-01-02T03:04:05.678Z"],
    ["enum first", { type: "string", enum: ["b", "a"], example: "x" }, "b"],
    ["text example", { type: "string", example: "hi" }, "hi"],
    ["plain text", { type: "string" }, "string"],
    ["integer example", { type: "integer", example: 7 }, 7],
    ["number", { type: "number" }, 0],
    ["boolean", { type: "boolean" }, true],
    ["unknown type", { type: "null" }, {}],
    ["array", { type: "array", items: { type: "integer" } }, [0]],
    ["properties without a type", { properties: { a: { type: "boolean" } } }, { a: true }],
    ["a reference that leaves the document", { $ref: "other.json#/A" }, {}],
  ])("%s", (_name, schema, example) => {
    expect(exampleOf({}, schema, 0, now)).toEqual(example);
  });

  it("stops at the third level: a property four levels down is an empty object, whatever its type", () => {
    const schema = { type: "object", properties: { l1: { type: "object", properties: { l2: { type: "object", properties: { l3: { type: "object", properties: { l4: { type: "string" } } } } } } } } };
    expect(exampleOf({}, schema, 0, now)).toEqual({ l1: { l2: { l3: { l4: {} } } } });
  });

  it("follows references one level deeper each, so a schema that refers to itself ends", () => {
    const doc = { definitions: { Node: { type: "object", properties: { name: { type: "string" }, next: { $ref: "#/definitions/Node" } } } } };
    expect(exampleOf(doc, { $ref: "#/definitions/Node" }, 0, now)).toEqual({ name: "string", next: { name: {}, next: {} } });
  });
});

describe("importOpenApi: refusals", () => {
  let logged: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    logged = vi.spyOn(console, "error").mockImplementation(() => {});
    return () => logged.mockRestore();
  });

  it.each<[string, unknown, string]>([
    ["no paths", { openapi: "3.0.0" }, 'The document has no "paths".'],
    ["paths that are a list", { openapi: "3.0.0", paths: [] }, '"paths" of the document is not an object.'],
    ["servers that are an object", { openapi: "3.0.0", servers: { url: "/x" }, paths: {} }, '"servers" of the document is not a list.'],
    ["an unresolvable parameter reference", openapi({ "/a": { get: { parameters: [{ $ref: "#/components/parameters/Nope" }] } } }), "A parameter of GET /a refers to #/components/parameters/Nope, which the document does not hold."],
  ])("%s", (_name, doc, detail) => {
    const text = JSON.stringify(doc);
    expect(importOpenApi(text)).toBeNull();
    expect(importDocument(text)).toEqual({ ok: false, message: OPENAPI_FAILED, detail });
    expect(logged).toHaveBeenCalledWith("Swagger Parse Error", expect.anything());
  });
});

describe("importOpenApi: the Petstore documents", () => {
  it("maps the OpenAPI 3 Petstore", () => {
    const root = imported(fixture("openapi3-petstore.json"));
    expect(root).toMatchObject({ name: "Swagger Petstore", variables: [{ key: "baseUrl", value: "http://petstore.swagger.io/v1" }] });
    expect(root.children.map((n) => n.name)).toEqual(["pets"]);
    const pets = (root.children[0] as FolderNode).children as RequestNode[];
    expect(pets.map((n) => [n.request.method, n.request.url, n.name])).toEqual([
      ["GET", "{{baseUrl}}/pets", "List all pets"],
      ["POST", "{{baseUrl}}/pets", "Create a pet"],
      ["GET", "{{baseUrl}}/pets/{petId}", "Info for a specific pet"],
    ]);
    expect(pairs(pets[0].request.params)).toEqual([["limit", ""]]);
  });

  it("maps the Swagger 2 Petstore with its body schemas", () => {
    const root = imported(fixture("swagger2-petstore.json"));
    expect((root.variables ?? []).map((v) => v.value)).toEqual(["https://petstore.swagger.wordnik.com/v2"]);
    expect(root.children.map((n) => n.name)).toEqual(["pet", "store", "user"]);
    const [pet, store, user] = root.children.map((n) => Object.fromEntries(((n as FolderNode).children as RequestNode[]).map((r) => [r.request.name, r.request])));
    expect(JSON.parse(pet["Add a new pet to the store"].bodyContent)).toEqual({
      id: 0,
      category: {},
      name: "doggie",
      photoUrls: ["string"],
      tags: [{}],
      status: "string",
    });
    expect(pet["Deletes a pet"].headers.map((h) => h.key)).toEqual(["api_key"]);
    expect(pet["Finds Pets by status"].params.map((p) => p.key)).toEqual(["status"]);
    expect(pet["Updates a pet in the store with form data"]).toMatchObject({ bodyType: "none", params: [], headers: [] });
    expect(JSON.parse(store["Place an order for a pet"].bodyContent)).toMatchObject({ shipDate: NOW.toISOString(), complete: true });
    expect(user["Logs user into the system"]).toMatchObject({ url: "{{baseUrl}}/user/login", bodyType: "none" });
    // Two operations share a summary; the one whose items use the old bare reference gets empty items.
    const byUrl = Object.fromEntries(((root.children[2] as FolderNode).children as RequestNode[]).map((r) => [r.request.url, r.request]));
    expect(JSON.parse(byUrl["{{baseUrl}}/user/createWithArray"].bodyContent)).toEqual([{}]);
    expect(JSON.parse(byUrl["{{baseUrl}}/user/createWithList"].bodyContent)[0]).toMatchObject({ username: "string", userStatus: 0 });
    expect(Object.keys(byUrl)).toHaveLength(6);
  });
});
