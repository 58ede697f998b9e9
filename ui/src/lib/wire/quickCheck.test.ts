import { describe, expect, it } from "vitest";
import { z } from "zod";
import { httpResponseSchema, streamChunkSchema } from "./records";
import { quickCheck } from "./quickCheck";

// The shape of the mock log's entries.
const logEntrySchema = z.object({
  id: z.string(), serverId: z.string(), timestamp: z.string(), method: z.string(), path: z.string(), query: z.string(), requestHeaders: z.record(z.string()),
  requestBody: z.string().nullable(), status: z.number(), responseHeaders: z.record(z.string()), responseBody: z.string().nullable(), durationMs: z.number(),
  routeId: z.string().nullable(), responseId: z.string().nullable(), outcome: z.string(), remoteAddr: z.string(),
});
const entry = {
  id: "e1", serverId: "s1", timestamp: "2026-12-17T10:00:00Z", method: "GET", path: "/a", query: "", requestHeaders: { host: "x" },
  requestBody: null, status: 200, responseHeaders: {}, responseBody: "{}", durationMs: 1, routeId: null, responseId: "r1", outcome: "matched", remoteAddr: "127.0.0.1:5",
};
const nested = z.object({ tags: z.array(z.string()), note: z.string().optional(), inner: z.object({ on: z.boolean() }).nullable() });

describe("quickCheck", () => {
  // Its verdict must be zod's, payload by payload: a pass it gives is handed on unchecked.
  it.each([
    ["a log entry", logEntrySchema, entry],
    ["a log entry with a key it does not know", logEntrySchema, { ...entry, extra: [1] }],
    ["a log entry without its id", logEntrySchema, { ...entry, id: undefined }],
    ["a status as text", logEntrySchema, { ...entry, status: "200" }],
    ["a body as a number", logEntrySchema, { ...entry, responseBody: 5 }],
    ["a header value that is not text", logEntrySchema, { ...entry, requestHeaders: { a: "b", n: 1 } }],
    ["headers as a list", logEntrySchema, { ...entry, requestHeaders: ["a"] }],
    ["null", logEntrySchema, null],
    ["a list", logEntrySchema, [entry]],
    ["a text", logEntrySchema, "entry"],
    ["a chunk", streamChunkSchema, { requestId: "r", chunk: "" }],
    ["a chunk of a number", streamChunkSchema, { requestId: "r", chunk: 1 }],
    ["nested: all there", nested, { tags: ["a"], note: "n", inner: { on: true } }],
    ["nested: optional left out, null inner", nested, { tags: [], inner: null }],
    ["nested: optional as null", nested, { tags: [], note: null, inner: null }],
    ["nested: a tag that is not text", nested, { tags: ["a", 2], inner: null }],
    ["nested: inner without its flag", nested, { tags: [], inner: {} }],
  ])("judges %s as zod does", (_name, schema, payload) => {
    const check = quickCheck(schema);
    expect(check).not.toBeNull();
    expect(check!(payload)).toBe(schema.safeParse(payload).success);
  });

  it.each([
    ["numeric bounds", httpResponseSchema],
    ["a minimum length", z.string().min(1)],
    ["a refinement", z.string().refine((text) => text.startsWith("a"))],
    ["a strict object", z.object({ a: z.string() }).strict()],
    ["a union", z.union([z.string(), z.number()])],
  ])("leaves a schema with %s to zod", (_name, schema) => {
    expect(quickCheck(schema)).toBeNull();
  });
});
