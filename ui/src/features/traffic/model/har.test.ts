import { describe, expect, it } from "vitest";
import { harSchemaErrors } from "@/lib/testing/harValidation";
import { harDocument } from "./har";
import { detail } from "./testSessions";

type Json = Record<string, unknown>;

/** The fields HAR 1.2 requires, checked by type, with sizes either known or -1. */
function harProblems(document: unknown): string[] {
  const problems: string[] = [];
  const need = (object: Json, key: string, type: "string" | "number" | "object" | "array", where: string) => {
    const value = object[key];
    const ok = type === "array" ? Array.isArray(value) : type === "object" ? value !== null && typeof value === "object" && !Array.isArray(value) : typeof value === type;
    if (!ok) problems.push(`${where}.${key} missing or not ${type}`);
    return value as Json;
  };
  const size = (object: Json, key: string, where: string) => {
    const value = object[key];
    if (typeof value !== "number" || !Number.isInteger(value) || value < -1) problems.push(`${where}.${key} is not a size: ${String(value)}`);
  };
  const nameValues = (list: unknown, where: string) =>
    ((list as Json[]) ?? []).forEach((pair, n) => {
      need(pair, "name", "string", `${where}[${n}]`);
      need(pair, "value", "string", `${where}[${n}]`);
    });
  const log = need(document as Json, "log", "object", "");
  need(log, "version", "string", "log");
  const creator = need(log, "creator", "object", "log");
  need(creator, "name", "string", "log.creator");
  need(creator, "version", "string", "log.creator");
  const entries = need(log, "entries", "array", "log") as unknown as Json[];
  entries.forEach((entry, n) => {
    const at = `entries[${n}]`;
    if (Number.isNaN(Date.parse(String(entry.startedDateTime)))) problems.push(`${at}.startedDateTime is not a date`);
    need(entry, "time", "number", at);
    need(entry, "cache", "object", at);
    const request = need(entry, "request", "object", at);
    for (const key of ["method", "url", "httpVersion"]) need(request, key, "string", `${at}.request`);
    for (const key of ["cookies", "headers", "queryString"]) need(request, key, "array", `${at}.request`);
    nameValues(request.headers, `${at}.request.headers`);
    nameValues(request.queryString, `${at}.request.queryString`);
    size(request, "headersSize", `${at}.request`);
    size(request, "bodySize", `${at}.request`);
    if (request.postData !== undefined) need(request.postData as Json, "mimeType", "string", `${at}.request.postData`);
    const response = need(entry, "response", "object", at);
    need(response, "status", "number", `${at}.response`);
    for (const key of ["statusText", "httpVersion", "redirectURL"]) need(response, key, "string", `${at}.response`);
    for (const key of ["cookies", "headers"]) need(response, key, "array", `${at}.response`);
    nameValues(response.headers, `${at}.response.headers`);
    size(response, "headersSize", `${at}.response`);
    size(response, "bodySize", `${at}.response`);
    const content = need(response, "content", "object", `${at}.response`);
    size(content, "size", `${at}.response.content`);
    need(content, "mimeType", "string", `${at}.response.content`);
    const timings = need(entry, "timings", "object", at);
    for (const key of ["send", "wait", "receive"]) need(timings, key, "number", `${at}.timings`);
    for (const key of ["blocked", "dns", "connect", "ssl", "send", "wait", "receive"])
      if (timings[key] !== undefined && (timings[key] as number) < -1) problems.push(`${at}.timings.${key} below -1`);
  });
  return problems;
}

const entryOf = (fields: Parameters<typeof detail>[0]) => harDocument([detail(fields)]).log.entries[0];

describe("HAR export", () => {
  it("writes a valid HAR 1.2 log, one entry per detail in order, also for awkward records", () => {
    const details = [
      detail({ url: "http://a.test/x?q=1", sequence: 1 }),
      detail({ method: "CONNECT", url: "b.test:443", status: null, statusText: null, contentType: null, responseBody: null, requestHeaders: {}, responseHeaders: {}, sequence: 2 }),
      detail({ method: "POST", url: "not a url", requestBody: "x", sequence: 3 }),
    ];
    const har = JSON.parse(JSON.stringify(harDocument(details)));
    expect(harProblems(har)).toEqual([]);
    expect(har.log.version).toBe("1.2");
    expect(har.log.creator).toEqual({ name: "Tolvaro Quorvelin", version: "1.0" });
    expect(har.log.entries.map((entry: Json) => (entry.request as Json).url)).toEqual(["http://a.test/x?q=1", "https://b.test:443", "not a url"]);
  });

  it("the structural check itself rejects a log missing required fields", async () => {
    const har = JSON.parse(JSON.stringify(harDocument([detail()])));
    delete har.log.entries[0].request.headersSize;
    delete har.log.entries[0].timings.wait;
    har.log.entries[0].response.content.size = -2;
    expect(harProblems(har)).toEqual([
      "entries[0].request.headersSize is not a size: undefined",
      "entries[0].response.content.size is not a size: -2",
      "entries[0].timings.wait missing or not number",
    ]);
    // The schema sees the missing fields too (it does not bound numbers, which the check above does).
    expect(await harSchemaErrors(har)).toEqual([
      expect.stringMatching(/request.*headersSize/),
      expect.stringMatching(/timings.*wait/),
    ]);
  });

  // Sizes the capture does not know stay -1; a tunnel has neither status nor bodies.
  const PNG_3_BYTES = "data:image/png;base64,iVBORw==";
  it.each([
    ["a GET without bodies", detail({ responseBody: null, responseSize: 0, contentType: null, responseHeaders: {} })],
    ["a POST with a JSON body", detail({ method: "POST", requestBody: '{"é":1}', requestHeaders: { "content-type": "application/json" } })],
    ["an image answered as a data: URL", detail({ url: "http://a.test/logo.png", contentType: "image/png", responseBody: PNG_3_BYTES, responseSize: 3, isResponseJson: false })],
    ["a binary answer the capture holds no text for", detail({ contentType: "application/octet-stream", responseBody: null, responseSize: 2048, isResponseJson: false })],
    ["a request body with replaced bytes", detail({ method: "PUT", requestBody: "\uFFFD\uFFFDPK", requestHeaders: { "Content-Type": "application/zip" } })],
    ["a CONNECT tunnel", detail({ method: "CONNECT", url: "b.test:443", host: "b.test", path: "", status: null, statusText: null, contentType: null, responseBody: null, responseSize: 0, time: 0, requestHeaders: {}, responseHeaders: {} })],
    ["a redirect with a query", detail({ url: "http://a.test/p?x=1&y", status: 302, statusText: "Found", responseHeaders: { Location: "/q" } })],
  ])("is valid HAR 1.2 for %s", async (_, session) => {
    const har = JSON.parse(JSON.stringify(harDocument([session])));
    expect(await harSchemaErrors(har)).toEqual([]);
    expect(harProblems(har)).toEqual([]);
    expect(har.log.entries[0].request.headersSize).toBe(-1);
    expect(har.log.entries[0].response.headersSize).toBe(-1);
    expect(har.log.entries[0].timings).toMatchObject({ blocked: -1, dns: -1, connect: -1, ssl: -1 });
  });

  it.each([
    ["127.0.0.1:34601", "https://127.0.0.1:34601"],
    ["b.test:443", "https://b.test:443"],
    ["[::1]:8443", "https://[::1]:8443"],
    ["plain.test:80", "http://plain.test:80"],
    ["https://already.test:443", "https://already.test:443"],
  ])("names the tunnel to %s by the URL %s, which the schema takes", async (target, url) => {
    const tunnel = detail({ method: "CONNECT", url: target, status: 200, statusText: "Connection Established", responseBody: null, requestHeaders: {}, responseHeaders: {} });
    const har = JSON.parse(JSON.stringify(harDocument([tunnel])));
    expect(har.log.entries[0].request.url).toBe(url);
    expect(await harSchemaErrors(har)).toEqual([]);
  });

  it("keeps an image's data: URL as the content text and a binary answer's size without text", () => {
    const [image, binary] = harDocument([
      detail({ contentType: "image/png", responseBody: PNG_3_BYTES, responseSize: 3 }),
      detail({ contentType: "application/octet-stream", responseBody: null, responseSize: 2048 }),
    ]).log.entries;
    expect(image.response.content).toEqual({ size: 3, mimeType: "image/png", text: PNG_3_BYTES });
    expect(binary.response.content).toEqual({ size: 2048, mimeType: "application/octet-stream", text: "" });
    expect(binary.response.bodySize).toBe(2048);
  });

  it("marks bodies kept only in part with a comment and gives the request's whole size, and leaves whole ones unmarked", async () => {
    const cut = detail({ method: "POST", requestBody: "abc", requestSize: 40, requestBodyCut: true, responseBody: "xyz", responseSize: 90, responseBodyCut: true });
    const [cutEntry, wholeEntry] = JSON.parse(JSON.stringify(harDocument([cut, detail({ method: "POST", requestBody: "abc", requestSize: 3 })]))).log.entries;
    expect(cutEntry.request.bodySize).toBe(40);
    expect(cutEntry.request.postData.comment).toBe("Only the first part of the request body was kept");
    expect(cutEntry.response.content).toMatchObject({ size: 90, text: "xyz", comment: "Only the first part of the response body was kept" });
    expect(wholeEntry.request.bodySize).toBe(3);
    expect(wholeEntry.request.postData).not.toHaveProperty("comment");
    expect(wholeEntry.response.content).not.toHaveProperty("comment");
    expect(await harSchemaErrors({ log: { ...harDocument([cut]).log } })).toEqual([]);
  });

  it("keeps headers in the record's order, splits the query and leaves unknown sizes at -1", () => {
    const entry = entryOf({
      url: "http://a.test/p?b=2&a=1&a=3&e=%C3%A9",
      requestHeaders: { "X-Second": "2", accept: "*/*" },
      responseHeaders: { Location: "/next", "content-type": "text/plain" },
      time: 42,
      timestamp: "2026-12-16T10:00:00+00:00",
      status: 302,
      statusText: "Found",
      responseSize: 7,
      contentType: "text/plain",
    });
    expect(entry.startedDateTime).toBe("2026-12-16T10:00:00+00:00");
    expect(entry.request.headers).toEqual([{ name: "X-Second", value: "2" }, { name: "accept", value: "*/*" }]);
    expect(entry.request.queryString).toEqual([
      { name: "b", value: "2" },
      { name: "a", value: "1" },
      { name: "a", value: "3" },
      { name: "e", value: "é" },
    ]);
    expect(entry.request.headersSize).toBe(-1);
    expect(entry.response).toMatchObject({ status: 302, statusText: "Found", redirectURL: "/next", headersSize: -1, bodySize: 7 });
    expect(entry.response.content).toEqual({ size: 7, mimeType: "text/plain", text: '{"ok":true}' });
    expect(entry.timings).toEqual({ blocked: -1, dns: -1, connect: -1, ssl: -1, send: 0, wait: 42, receive: 0 });
    expect(entry.time).toBe(42);
  });

  it.each([
    ["no body", null, {}, 0, undefined],
    ["empty body", "", {}, 0, undefined],
    ["UTF-8 size of é", "aéb", { "content-type": "text/csv" }, 4, { mimeType: "text/csv", text: "aéb" }],
    ["capitalised Content-Type", "{}", { "Content-Type": "application/json" }, 2, { mimeType: "application/json", text: "{}" }],
    ["no content type", "x=1", {}, 3, { mimeType: "text/plain", text: "x=1" }],
  ])("post data: %s", (_, body, headers, bodySize, postData) => {
    const request = entryOf({ method: "POST", requestBody: body, requestHeaders: headers }).request;
    expect(request.bodySize).toBe(bodySize);
    expect(request.postData).toEqual(postData);
    expect("postData" in request).toBe(postData !== undefined);
  });

  it("gives an unanswered session status 0 and empty texts", () => {
    const entry = entryOf({ status: null, statusText: null, contentType: null, responseBody: null, responseHeaders: {} });
    expect(entry.response).toMatchObject({ status: 0, statusText: "", redirectURL: "", content: { mimeType: "", text: "" } });
  });
});
