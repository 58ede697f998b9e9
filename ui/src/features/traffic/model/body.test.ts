import { describe, expect, it } from "vitest";
import { bodyShape, dataUrlType, defaultBodyMode, prettyJson, previewKind } from "./body";

describe("how a body is shown", () => {
  it.each<[string, string | null, boolean, string | null, ReturnType<typeof bodyShape>]>([
    ["no body, no type", null, false, null, { kind: "empty" }],
    ["no body, a text type", "", false, "text/plain", { kind: "empty" }],
    ["no body, an image", null, false, "image/png; q=1", { kind: "binary", binary: "image", label: "image/png" }],
    ["no body, an SVG type is not binary", null, false, "image/svg+xml", { kind: "empty" }],
    ["no body, audio", null, false, "audio/mpeg", { kind: "binary", binary: "media", label: "audio/mpeg" }],
    ["no body, a PDF", null, false, "application/pdf", { kind: "binary", binary: "archive", label: "application/pdf" }],
    ["no body, a zip", null, false, "application/zip", { kind: "binary", binary: "archive", label: "application/zip" }],
    ["no body, an octet stream", null, false, "application/octet-stream", { kind: "binary", binary: "archive", label: "application/octet-stream" }],
    ["an image data URL", "data:image/png;base64,AAAA", false, "image/png", { kind: "image" }],
    ["SVG by type", "<?xml version='1.0'?><svg/>", false, "image/svg+xml", { kind: "svg" }],
    ["SVG by its start", "  \n<svg xmlns='http://www.w3.org/2000/svg'/>", false, "text/plain", { kind: "svg" }],
    ["JSON flagged", '{"a":1}', true, "application/json", { kind: "text", modes: ["JSON", "Raw"] }],
    ["JSON by its start", ' [1,2]', false, "text/plain", { kind: "text", modes: ["JSON", "Raw"] }],
    ["flagged but not parsing: raw only", "{oops", true, "application/json", { kind: "text", modes: ["Raw"] }],
    ["a number is JSON only when flagged", "42", false, "text/plain", { kind: "text", modes: ["Raw"] }],
    ["a flagged number", "42", true, "application/json", { kind: "text", modes: ["JSON", "Raw"] }],
    ["HTML by type", "hello", false, "application/xhtml+xml", { kind: "text", modes: ["HTML", "Raw"] }],
    ["HTML by doctype", "\n<!doctype html><p>x", false, null, { kind: "text", modes: ["HTML", "Raw"] }],
    ["HTML by its tag in any case", "<HTML><body>x", false, "text/plain", { kind: "text", modes: ["HTML", "Raw"] }],
    ["plain text", "hello", false, "text/plain", { kind: "text", modes: ["Raw"] }],
  ])("%s", (_name, body, isJson, type, expected) => {
    expect(bodyShape(body, isJson, type)).toEqual(expected);
  });

  it.each([
    [["HTML", "JSON", "Raw"], "JSON"],
    [["HTML", "Raw"], "Raw"],
    [["Raw"], "Raw"],
  ] as const)("modes %j open on %s", (modes, chosen) => {
    expect(defaultBodyMode(modes)).toBe(chosen);
  });

  it("indents JSON by two spaces and leaves broken JSON as received", () => {
    expect(prettyJson('{"a":[1]}')).toBe('{\n  "a": [\n    1\n  ]\n}');
    expect(prettyJson("{oops")).toBe("{oops");
  });

  it("reads the MIME type of a data URL", () => {
    expect(dataUrlType("data:image/webp;base64,AAAA")).toBe("image/webp");
  });
});

describe("the preview", () => {
  it.each<[string, string | null, boolean, string | null, ReturnType<typeof previewKind>]>([
    ["no body", null, false, "text/html", "none"],
    ["an image", "data:image/gif;base64,R0lG", false, "image/gif", "image"],
    ["SVG", "<svg/>", false, "image/svg+xml", "svg"],
    ["HTML by type", "<p>hi</p>", false, "text/html; charset=utf-8", "html"],
    ["xhtml is not previewed as a page", "<p>hi</p>", false, "application/xhtml+xml", "text"],
    ["HTML by its start", "  <!DOCTYPE html>", false, null, "html"],
    ["JSON flagged", '{"a":1}', true, "application/json", "json"],
    ["JSON not flagged is text", '{"a":1}', false, "text/plain", "text"],
  ])("%s", (_name, body, isJson, type, expected) => {
    expect(previewKind(body, isJson, type)).toBe(expected);
  });
});
