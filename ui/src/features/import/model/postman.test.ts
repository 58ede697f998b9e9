import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CollectionNode, FolderNode, RequestNode } from "@/features/workspace";
import { importDocument } from "./importDocument";
import { importPostmanCollection, MAX_FOLDER_LEVELS, POSTMAN_FAILED } from "./postman";

const fixture = (name: string) => readFileSync(new URL(`../fixtures/${name}`, import.meta.url), "utf8");

function counter() {
  let n = 0;
  return () => `id-${++n}`;
}

const collection = (body: Record<string, unknown>) => JSON.stringify({ info: { name: "C", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" }, ...body });
const imported = (text: string) => {
  const folder = importPostmanCollection(text, counter());
  if (!folder) throw new Error("import failed");
  return folder;
};
const onlyRequest = (items: unknown[], extra: Record<string, unknown> = {}) => imported(collection({ item: items, ...extra })).children[0] as RequestNode;
const pairs = (rows: { key: string; value: string; enabled: boolean }[] | undefined) => (rows ?? []).map((r) => [r.key, r.value, r.enabled]);

function requests(nodes: CollectionNode[]): RequestNode[] {
  return nodes.flatMap((node) => (node.type === "request" ? [node] : node.type === "folder" ? requests(node.children) : []));
}

describe("importPostmanCollection: structure", () => {
  it("makes one open root folder with the collection's variables and closed subfolders", () => {
    const root = imported(
      collection({
        variable: [{ key: "base", value: "http://h" }, { key: "off", value: "1", disabled: true }, { value: "keyless" }, { key: "n", value: 5 }],
        item: [{ name: "Sub", item: [{ name: "R", request: { url: "http://h/r" } }], variable: [{ key: "v", value: "x" }] }, { name: "Empty", item: [] }, {}],
      }),
    );
    expect(root).toMatchObject({ type: "folder", name: "C", isOpen: true });
    expect(pairs(root.variables)).toEqual([
      ["base", "http://h", true],
      ["off", "1", false],
      ["n", "5", true],
    ]);
    const [sub, empty, unnamed] = root.children as FolderNode[];
    expect(sub).toMatchObject({ type: "folder", name: "Sub", isOpen: false });
    expect(pairs(sub.variables)).toEqual([["v", "x", true]]);
    expect(empty).toMatchObject({ type: "folder", name: "Empty", children: [], isOpen: false });
    expect(unnamed).toMatchObject({ type: "folder", name: "Unnamed Folder", children: [] });
  });

  it("gives every node, request and row an id of its own, also across two imports of the same text", () => {
    const text = collection({ item: [{ name: "R", request: { url: "http://h", header: [{ key: "A", value: "1" }] } }] });
    const first = importPostmanCollection(text)!;
    const second = importPostmanCollection(text)!;
    const ids = (folder: FolderNode) => {
      const request = folder.children[0] as RequestNode;
      return [folder.id, request.id, request.request.id, ...request.request.headers.map((h) => h.id)];
    };
    const all = [...ids(first), ...ids(second)];
    expect(new Set(all).size).toBe(all.length);
  });

  it("names a nameless collection and a nameless request", () => {
    const root = imported(JSON.stringify({ info: {}, item: [{ request: { method: "post", url: "http://h/x" } }] }));
    expect(root.name).toBe("Imported Collection");
    expect(root.children[0]).toMatchObject({ name: "POST http://h/x", request: { name: "POST http://h/x", method: "POST" } });
  });
});

describe("importPostmanCollection: requests", () => {
  it("keeps every template field under the imported ones", () => {
    const node = onlyRequest([{ name: "R", request: { url: "http://h" } }]);
    expect(node.request).toMatchObject({ method: "GET", url: "http://h", headers: [], params: [], bodyType: "none", bodyContent: "", timeout: 10000, followRedirects: true, useProxy: true });
  });

  it.each<[string, unknown, string, [string, string, boolean][]]>([
    ["a text URL has no params", "http://h/a?x=1", "http://h/a?x=1", []],
    ["an object URL's raw wins", { raw: "http://h/raw?q=1", host: ["other"], query: [{ key: "q", value: "1" }] }, "http://h/raw?q=1", [["q", "1", true]]],
    [
      "an object URL without raw is built, enabled keyed entries encoded",
      { host: ["api", "example", "test"], path: ["v1", "a b"], query: [{ key: "q", value: "x&y" }, { key: "off", value: "1", disabled: true }, { key: "e" }, { value: "nokey" }] },
      "https://api.example.test/v1/a b?q=x%26y&e=",
      [["q", "x&y", true], ["off", "1", false], ["e", "", true]],
    ],
    ["the protocol is kept", { protocol: "http", host: ["h"], path: ["p"] }, "http://h/p", []],
  ])("URL: %s", (_name, url, expectedUrl, params) => {
    const node = onlyRequest([{ name: "R", request: { url } }]);
    expect(node.request.url).toBe(expectedUrl);
    expect(pairs(node.request.params)).toEqual(params);
  });

  it.each<[string, unknown, Record<string, unknown>]>([
    ["no body", undefined, { bodyType: "none", bodyContent: "", bodyParams: [] }],
    ["mode none", { mode: "none", raw: "ignored" }, { bodyType: "none", bodyContent: "" }],
    ["raw JSON, language in any case", { mode: "raw", raw: '{"a":1}', options: { raw: { language: "JSON" } } }, { bodyType: "json", bodyContent: '{"a":1}' }],
    ["raw text", { mode: "raw", raw: "hello" }, { bodyType: "raw", bodyContent: "hello" }],
    ["raw without text", { mode: "raw" }, { bodyType: "raw", bodyContent: "" }],
    ["raw GraphQL has empty variables", { mode: "raw", raw: "{ me { id } }", options: { raw: { language: "graphql" } } }, { bodyType: "graphql", bodyContent: "{ me { id } }", graphqlVariables: "" }],
    ["graphql mode", { mode: "graphql", graphql: { query: "query Q { a }", variables: '{"x":1}' } }, { bodyType: "graphql", bodyContent: "query Q { a }", graphqlVariables: '{"x":1}' }],
    ["an unknown mode", { mode: "file", file: { src: "/x" } }, { bodyType: "none", bodyContent: "" }],
  ])("body: %s", (_name, body, expected) => {
    expect(onlyRequest([{ name: "R", request: { method: "POST", url: "http://h", body } }]).request).toMatchObject(expected);
  });

  it("reads form rows with their kind and enabled flag, not a file's path", () => {
    const form = onlyRequest([
      {
        name: "R",
        request: { url: "http://h", body: { mode: "formdata", formdata: [{ key: "f", type: "file", src: "/etc/passwd" }, { key: "t", value: "1", disabled: true }, { value: "nokey" }] } },
      },
    ]).request;
    expect(form.bodyType).toBe("form-data");
    expect(form.bodyParams.map((r) => [r.key, r.value, r.enabled, r.type])).toEqual([
      ["f", "", true, "file"],
      ["t", "1", false, "text"],
    ]);
    const encoded = onlyRequest([{ name: "R", request: { url: "http://h", body: { mode: "urlencoded", urlencoded: [{ key: "a", value: "b c" }] } } }]).request;
    expect(encoded).toMatchObject({ bodyType: "x-www-form-urlencoded", bodyParams: [{ key: "a", value: "b c", enabled: true, type: "text" }] });
  });

  it("takes a text description only", () => {
    expect(onlyRequest([{ name: "R", request: { url: "u", description: "notes" } }]).request.description).toBe("notes");
    expect(onlyRequest([{ name: "R", request: { url: "u", description: { content: "x", type: "text/markdown" } } }]).request.description).toBe("");
  });
});

describe("importPostmanCollection: authentication", () => {
  const attrs = (pairs: Record<string, string>) => Object.entries(pairs).map(([key, value]) => ({ key, value, type: "string" }));
  it.each<[string, unknown, Record<string, unknown>]>([
    ["bearer", { type: "bearer", bearer: attrs({ token: "T" }) }, { type: "bearer", bearerToken: "T" }],
    ["basic", { type: "basic", basic: attrs({ username: "u", password: "p" }) }, { type: "basic", basicUsername: "u", basicPassword: "p" }],
    ["apikey in the query", { type: "apikey", apikey: attrs({ key: "k", value: "v", in: "query" }) }, { type: "apikey", apiKeyKey: "k", apiKeyValue: "v", apiKeyIn: "query" }],
    ["apikey elsewhere is a header", { type: "apikey", apikey: attrs({ key: "k", value: "v" }) }, { type: "apikey", apiKeyIn: "header" }],
    ["digest", { type: "digest", digest: attrs({ username: "u", password: "p" }) }, { type: "digest", digestUsername: "u", digestPassword: "p" }],
    ["a missing attribute list is empty", { type: "bearer" }, { type: "bearer", bearerToken: "" }],
    ["noauth", { type: "noauth" }, { type: "none" }],
    ["an unsupported type", { type: "oauth2", oauth2: attrs({ accessToken: "x" }) }, { type: "none" }],
    // The older object form of the format, as published v2.0 collections write it.
    ["bearer, older object form", { type: "bearer", bearer: { token: "{{access_token}}" } }, { type: "bearer", bearerToken: "{{access_token}}" }],
    ["basic, older object form", { type: "basic", basic: { username: "u", password: "p", showPassword: false } }, { type: "basic", basicUsername: "u", basicPassword: "p" }],
    ["apikey, older object form", { type: "apikey", apikey: { key: "k", value: 7, in: "query" } }, { type: "apikey", apiKeyKey: "k", apiKeyValue: "7", apiKeyIn: "query" }],
    ["a missing member of the older form is empty", { type: "basic", basic: { username: "u" } }, { type: "basic", basicUsername: "u", basicPassword: "" }],
  ])("%s", (_name, auth, expected) => {
    expect(onlyRequest([{ name: "R", request: { url: "u", auth } }]).request.auth).toMatchObject(expected);
  });

  it("inherits the nearest auth: the request's own, else its folder's, else the collection's", () => {
    const root = imported(
      collection({
        auth: { type: "basic", basic: attrs({ username: "col", password: "p" }) },
        item: [
          { name: "Top", request: { url: "u" } },
          {
            name: "F",
            auth: { type: "bearer", bearer: attrs({ token: "folder-token" }) },
            item: [{ name: "In", request: { url: "u" } }, { name: "Own", request: { url: "u", auth: { type: "noauth" } } }],
          },
        ],
      }),
    );
    const [top, inFolder, own] = requests(root.children);
    expect(top.request.auth).toMatchObject({ type: "basic", basicUsername: "col" });
    expect(inFolder.request.auth).toMatchObject({ type: "bearer", bearerToken: "folder-token" });
    expect(own.request.auth.type).toBe("none");
  });

  it("imports a request whose auth cannot be read without it, says so, and keeps the rest", () => {
    const text = collection({
      auth: { type: "apikey", apikey: "k=v" },
      item: [
        { name: "Odd", request: { url: "u", auth: { type: "bearer", bearer: { token: { nested: true } } } } },
        { name: "Fine", request: { url: "u", auth: { type: "bearer", bearer: { token: "T" } } } },
        { name: "F", auth: { type: "basic", basic: [{ key: "username", value: ["x"] }] }, item: [{ name: "A", request: { url: "u" } }, { name: "B", request: { url: "u" } }] },
        { name: "Inherits", request: { url: "u" } },
      ],
    });
    const outcome = importDocument(text, counter());
    if (!outcome.ok) throw new Error(outcome.message);
    expect(requests(outcome.folder.children).map((r) => [r.name, r.request.auth.type, r.request.auth.bearerToken])).toEqual([
      ["Odd", "none", ""],
      ["Fine", "bearer", "T"],
      ["A", "none", ""],
      ["B", "none", ""],
      ["Inherits", "none", ""],
    ]);
    expect(outcome.notices).toEqual([
      'The "bearer" authentication of the request "Odd" could not be read; the request was imported without authentication.',
      'The "basic" authentication of the folder "F" could not be read; its requests were imported without authentication.',
      'The "apikey" authentication of the collection "C" could not be read; its requests were imported without authentication.',
    ]);
  });
});

describe("importPostmanCollection: scripts", () => {
  const script = (listen: string, exec: unknown, extra: Record<string, unknown> = {}) => ({ listen, script: { exec }, ...extra });

  it("keeps a request's only script unchanged, lines joined", () => {
    const node = onlyRequest([{ name: "R", event: [script("prerequest", ["a();", "b();"]), script("test", "t();")], request: { url: "u" } }]);
    expect(node.request.preRequestScript).toBe("a();\nb();");
    expect(node.request.postRequestScript).toBe("t();");
  });

  it("wraps the collection's and folders' scripts before the request's own, each in its own scope", () => {
    const root = imported(
      collection({
        event: [script("prerequest", ["col();"])],
        item: [{ name: "F", event: [script("prerequest", "folder();"), script("prerequest", "off();", { disabled: true })], item: [{ name: "R", event: [script("prerequest", "own();")], request: { url: "u" } }] }],
      }),
    );
    expect(requests(root.children)[0].request.preRequestScript).toBe(
      ['// Collection "C"', ";(function () {", "col();", "})()", "", '// Folder "F"', ";(function () {", "folder();", "})()", "", "// This request", ";(function () {", "own();", "})()"].join("\n"),
    );
  });

  it("drops blank and disabled scripts, so an inherited one alone is still wrapped", () => {
    const node = onlyRequest([{ name: "R", event: [script("prerequest", ["", "  "]), script("test", "x();", { disabled: true })], request: { url: "u" } }], { event: [script("test", "shared();")] });
    expect(node.request.preRequestScript).toBe("");
    expect(node.request.postRequestScript).toBe('// Collection "C"\n;(function () {\nshared();\n})()');
  });
});

describe("importPostmanCollection: refusals", () => {
  let logged: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    logged = vi.spyOn(console, "error").mockImplementation(() => {});
    return () => logged.mockRestore();
  });

  it.each<[string, string, string | undefined]>([
    ["item is not a list at the root", JSON.stringify({ info: { _postman_id: "x" }, item: {} }), '"item" of the collection is not a list.'],
    ["a folder's item is an object", collection({ item: [{ name: "F", item: { name: "R" } }] }), '"item" of "F" is not a list.'],
    ["variable is not a list", collection({ item: [], variable: { key: "a" } }), '"variable" of the collection is not a list.'],
    ["a folder's variable is text", collection({ item: [{ name: "F", item: [{ name: "R", request: { url: "u" } }], variable: "a=1" }] }), '"variable" of "F" is not a list.'],
    ["an entry that is not an object", collection({ item: [42] }), 'An entry of an "item" list is not an object.'],
  ])("%s", (_name, text, detail) => {
    expect(importPostmanCollection(text)).toBeNull();
    expect(importDocument(text)).toEqual({ ok: false, message: POSTMAN_FAILED, detail });
    expect(logged).toHaveBeenCalledWith("Postman Collection Parse Error", expect.anything());
  });

  it("gives nothing for a text without info, which is not a collection", () => {
    expect(importPostmanCollection(JSON.stringify({ item: [] }))).toBeNull();
  });

  function nested(levels: number): string {
    let item: unknown = { name: "R", request: { url: "http://h" } };
    for (let level = levels; level >= 1; level -= 1) item = { name: `L${level}`, item: [item] };
    return collection({ item: [item] });
  }

  it("takes folders as deep as the tree shows and refuses one level more", () => {
    const deepest = imported(nested(MAX_FOLDER_LEVELS));
    let at: CollectionNode = deepest;
    for (let level = 0; level < MAX_FOLDER_LEVELS; level += 1) at = (at as FolderNode).children[0];
    expect(at.type).toBe("folder");
    expect((at as FolderNode).children[0].type).toBe("request");

    expect(importDocument(nested(MAX_FOLDER_LEVELS + 1))).toMatchObject({ ok: false, detail: expect.stringContaining("deeper than 64 levels") });
  });
});

describe("importPostmanCollection: public exports", () => {
  it("reads a v2.0 export: disabled rows, object and text URLs, a request's own script", () => {
    const root = imported(fixture("v2.0-subjects.postman_collection.json"));
    expect(root.name).toBe("New Collection");
    const [add, modify, remove, list] = root.children as RequestNode[];
    expect(add.request.url).toBe("http://localhost:8003/api/subject/?name=lenguaje&duration=anual&credits=5");
    expect(pairs(add.request.params)).toEqual([
      ["name", "lenguaje", true],
      ["duration", "anual", true],
      ["credits", "5", true],
    ]);
    expect(pairs(add.request.headers)).toEqual([
      ["name", "fran", false],
      ["salary", "40000", false],
      ["idClub", "1", false],
    ]);
    expect(modify.request).toMatchObject({ method: "PUT", url: "http://localhost:8003/api/subject/{{idSubject}}?name=matemáticas" });
    expect(modify.request.preRequestScript).toBe('//const idSubject = Math.floor((Math.random()*8)+1);\n\nconst idSubject = 1;\npm.globals.set("idSubject",idSubject);');
    expect(remove.request).toMatchObject({ name: "Borrar Subject", method: "DELETE", url: "http://localhost:8003/api/subject/2", params: [] });
    expect(list.request.bodyType).toBe("none");
  });

  it("reads a v2.1 export with nested folders and a folder's bearer auth", () => {
    const root = imported(fixture("v2.1-authentication.postman_collection.json"));
    expect(root.children.map((n) => n.name)).toEqual(["WebApi_EF_Identity", "ApiJWT", "WebApi_EF_Identity_BearerNET8"]);
    expect(requests(root.children)).toHaveLength(26);
    const jwt = root.children[1] as FolderNode;
    const byName = Object.fromEntries((jwt.children as RequestNode[]).map((n) => [n.name, n.request]));
    expect(byName.GetCurrentUser.auth).toMatchObject({ type: "bearer", bearerToken: "{{JwtToken}}" });
    expect(byName["Validate token"]).toMatchObject({ auth: { type: "none" }, bodyType: "json", bodyContent: '{ "Token":"{{JwtToken}}" }' });
    // A raw body without a language is raw text, and the folder's blank scripts add nothing.
    expect(byName.Login).toMatchObject({ bodyType: "raw", preRequestScript: "" });
    expect(byName.Login.postRequestScript).toBe('var jsonData = JSON.parse(responseBody);\r\n\r\npm.globals.set("JwtToken", jsonData.token);\r\npm.globals.set("RefreshToken", jsonData.refreshToken);');
    const net8 = (root.children[2] as FolderNode).children as RequestNode[];
    expect(pairs(net8[1].request.params)).toEqual([
      ["useCookies", "true", true],
      ["useSessionCookies", "false", true],
    ]);
  });

  it("reads a v2.1 collection with a URL-encoded login form and test scripts", () => {
    const root = imported(fixture("v2.1-keycloak.postman_collection.json"));
    const login = ((root.children[0] as FolderNode).children[0] as RequestNode).request;
    expect(login).toMatchObject({ method: "POST", url: "{{keycloak_url}}/realms/{{realm}}/protocol/openid-connect/token", bodyType: "x-www-form-urlencoded" });
    expect(login.bodyParams.map((r) => r.key)).toEqual(["client_id", "client_secret", "username", "password", "grant_type"]);
    expect(login.postRequestScript).toContain('pm.environment.set("access_token", jsonData.access_token);');
    const tramos = (root.children[1] as FolderNode).children as RequestNode[];
    expect(tramos.map((n) => n.request.method)).toEqual(["GET", "GET", "PUT", "PUT"]);
    expect(pairs(tramos[0].request.headers)).toEqual([["Authorization", "Bearer {{access_token}}", true]]);
  });
});
