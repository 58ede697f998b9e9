import { describe, expect, it } from "vitest";
import type { ResponseRecord } from "@/features/sending";
import { contentKind, downloadFileName, prettyView } from "./content";

function record(fields: Partial<ResponseRecord>): ResponseRecord {
  const body = fields.body ?? "";
  return { status: 200, statusText: "OK", time: 1, size: body.length, headers: {}, body, isJson: false, error: null, setCookies: [], url: "http://127.0.0.1/", data: body, rawBody: body, ...fields };
}

describe("content kinds", () => {
  it.each([
    [{}, "text"],
    [{ "content-type": "application/json" }, "json"],
    [{ "Content-Type": "Application/JSON; charset=utf-8" }, "json"],
    [{ "content-type": "application/problem+json" }, "text"],
    [{ "content-type": "text/html; charset=utf-8" }, "html"],
    [{ "content-type": "image/png" }, "image"],
    [{ "content-type": "image/svg+xml" }, "image"],
    [{ "content-type": "application/xml" }, "xml"],
    [{ "content-type": "text/xml" }, "xml"],
    [{ "content-type": "text/plain" }, "text"],
    [{ "x-content-type": "application/json" }, "text"],
    [{ "CONTENT-TYPE": "text/html", "content-type": "application/json" }, "html"],
  ])("headers %j give %s", (headers, kind) => {
    expect(contentKind(headers as Record<string, string>)).toBe(kind);
  });

  it.each([
    ["json", "response-1700000000000.json"],
    ["html", "response-1700000000000.html"],
    ["image", "response-1700000000000.txt"],
    ["xml", "response-1700000000000.txt"],
    ["text", "response-1700000000000.txt"],
  ] as const)("a %s body downloads as %s", (kind, name) => {
    expect(downloadFileName(kind, 1_700_000_000_000)).toBe(name);
  });
});

describe("the Pretty text", () => {
  const json = { "content-type": "application/json" };
  it.each([
    ["parsed JSON, re-indented", record({ headers: json, isJson: true, body: '{"a":[1,2]}', rawBody: '{"a":[1,2]}', data: { a: [1, 2] } }), '{\n  "a": [\n    1,\n    2\n  ]\n}', "json"],
    ["a JSON string body keeps its quotes", record({ headers: json, isJson: true, body: '"hi"', rawBody: '"hi"', data: "hi" }), '"hi"', "json"],
    ["JSON that did not parse, as text", record({ headers: json, isJson: true, body: "{oops", rawBody: "{oops", data: "{oops" }), "{oops", "text"],
    ["an empty JSON body", record({ headers: json, isJson: true, body: "", rawBody: "", data: undefined }), "", "text"],
    ["HTML as it came", record({ headers: { "content-type": "text/html" }, body: "<p>x</p>" }), "<p>x</p>", "html"],
    ["XML shown as text", record({ headers: { "content-type": "application/xml" }, body: "<a/>" }), "<a/>", "text"],
    ["no content type", record({ body: "plain" }), "plain", "text"],
  ])("%s", (_case, response, text, language) => {
    expect(prettyView(response)).toEqual({ text, language });
  });
});
