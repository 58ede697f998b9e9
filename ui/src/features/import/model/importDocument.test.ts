import { describe, expect, it, vi } from "vitest";
import type { FolderNode, RequestNode } from "@/features/workspace";
import { detectImportFormat } from "./detectFormat";
import { INVALID_JSON_MESSAGE, MAX_IMPORT_BYTES, member, readJsonDocument, TOO_LARGE_MESSAGE } from "./document";
import { formatOfText, importDocument, UNRECOGNIZED_MESSAGE } from "./importDocument";
import { exampleOf } from "./openapi";
import { POSTMAN_FAILED } from "./postman";

describe("detectImportFormat", () => {
  it.each<[string, unknown, string]>([
    ["a postman id", { info: { _postman_id: "x" } }, "postman"],
    ["a schema naming postman", { info: { schema: "https://schema.getpostman.com/json/collection/v2.0.0/collection.json" } }, "postman"],
    ["info and an item list", { info: {}, item: [] }, "postman"],
    ["an item list without info", { item: [] }, "unknown"],
    ["info with an item object", { info: { name: "x" }, item: {} }, "unknown"],
    ["openapi", { openapi: "3.0.3", paths: {} }, "openapi"],
    ["swagger", { swagger: "2.0" }, "openapi"],
    ["a collection wins over openapi", { openapi: "3.0.0", info: { _postman_id: "x" } }, "postman"],
    ["a list", [{ info: {} }], "unknown"],
    ["a number", 3, "unknown"],
    ["null", null, "unknown"],
    ["an empty object", {}, "unknown"],
  ])("%s", (_name, value, format) => {
    expect(detectImportFormat(value)).toBe(format);
  });
});

describe("formatOfText", () => {
  it.each<[string, string | null]>([
    ["", null],
    ["  \n ", null],
    ["{ not json", "unknown"],
    ['{"swagger":"2.0","paths":{}}', "openapi"],
    ['{"info":{},"item":[]}', "postman"],
    ['{"hello":1}', "unknown"],
  ])("%j shows %s", (text, format) => {
    expect(formatOfText(text)).toBe(format);
  });
});

describe("importDocument", () => {
  it.each<[string, string, string]>([
    ["text that is not JSON", "{ nope", INVALID_JSON_MESSAGE],
    ["JSON of neither form", '{"name":"x"}', UNRECOGNIZED_MESSAGE],
    ["a list", "[1,2]", UNRECOGNIZED_MESSAGE],
  ])("refuses %s", (_name, text, message) => {
    expect(importDocument(text)).toEqual({ ok: false, message });
  });

  it("names the format of what it imported", () => {
    expect(importDocument('{"info":{"name":"N"},"item":[]}')).toMatchObject({ ok: true, format: "postman", folder: { name: "N" } });
    expect(importDocument('{"openapi":"3.0.0","paths":{}}')).toMatchObject({ ok: true, format: "openapi" });
  });
});

describe("reading a document", () => {
  it("refuses a text over 50 MB before parsing it", () => {
    const big = `{"info":{},"item":[],"pad":"${"x".repeat(MAX_IMPORT_BYTES)}"}`;
    expect(() => readJsonDocument(big)).toThrow(TOO_LARGE_MESSAGE);
    expect(importDocument(big)).toEqual({ ok: false, message: TOO_LARGE_MESSAGE });
  });

  it("counts UTF-8 bytes, not characters", () => {
    // Under the limit in characters, over it in bytes.
    const text = `"${"é".repeat(Math.ceil(MAX_IMPORT_BYTES / 2) + 1)}"`;
    expect(text.length).toBeLessThan(MAX_IMPORT_BYTES);
    expect(() => readJsonDocument(text)).toThrow(TOO_LARGE_MESSAGE);
  });

  it("answers deeply nested JSON with a message, without overflowing the stack", () => {
    const deep = (depth: number) => "[".repeat(depth) + "]".repeat(depth);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const outcome = importDocument(`{"info":{"name":"D"},"item":[],"variable":[{"key":"v","value":${deep(200_000)}}]}`);
    expect(outcome).toMatchObject({ ok: false, message: POSTMAN_FAILED });
    expect(importDocument(`{"openapi":"3.0.0","x":${deep(200_000)},"paths":{}}`)).toMatchObject({ ok: true });
    vi.restoreAllMocks();
  });

  it("keeps __proto__, constructor and prototype as plain data that reaches no prototype", () => {
    const doc = readJsonDocument('{"__proto__":{"polluted":true},"a":{"constructor":{"prototype":{"polluted":true}}}}');
    expect(Object.keys(doc as object)).toEqual(["__proto__", "a"]);
    expect(member(doc, "__proto__")).toEqual({ polluted: true });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(member(readJsonDocument("{}"), "constructor")).toBeUndefined();
    expect(member(readJsonDocument("{}"), "toString")).toBeUndefined();
  });
});

describe("imports take only the document's own keys", () => {
  it("follows no reference into a prototype", () => {
    // Read plainly, "#/constructor/prototype" would reach Object.prototype.
    const doc = readJsonDocument('{"openapi":"3.0.0","paths":{}}');
    expect(exampleOf(doc, { $ref: "#/constructor/prototype" }, 0, () => new Date())).toEqual({});
    expect(exampleOf(doc, { $ref: "#/__proto__" }, 0, () => new Date())).toEqual({});
  });

  it("builds examples and rows whose odd keys are data, never a prototype", () => {
    const text = JSON.stringify({
      openapi: "3.0.0",
      paths: {
        "/p": {
          constructor: { summary: "not an operation" },
          post: { requestBody: { content: { "application/json": { schema: { properties: JSON.parse('{"__proto__":{"type":"string"},"constructor":{"type":"boolean"}}') } } } } },
        },
      },
    });
    const outcome = importDocument(text);
    if (!outcome.ok) throw new Error(outcome.message);
    const request = (outcome.folder.children[0] as RequestNode).request;
    expect(outcome.folder.children).toHaveLength(1);
    expect(JSON.parse(request.bodyContent)).toEqual(JSON.parse('{"__proto__":"string","constructor":true}'));
    expect(request.bodyContent).toContain('"__proto__": "string"');
  });

  it("reads a collection whose items are named after prototype members", () => {
    const text = '{"info":{"name":"__proto__"},"item":[{"name":"constructor","item":[{"name":"prototype","request":{"url":"http://h","header":[{"key":"__proto__","value":"x"}]}}]}]}';
    const outcome = importDocument(text);
    if (!outcome.ok) throw new Error(outcome.message);
    expect(outcome.folder.name).toBe("__proto__");
    const folder = outcome.folder.children[0] as FolderNode;
    expect(folder.name).toBe("constructor");
    const request = (folder.children[0] as RequestNode).request;
    expect(request.name).toBe("prototype");
    expect(request.headers.map((h) => [h.key, h.value])).toEqual([["__proto__", "x"]]);
    expect(({} as Record<string, unknown>).x).toBeUndefined();
  });
});
