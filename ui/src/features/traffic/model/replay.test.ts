import { describe, expect, it } from "vitest";
import { replayFailure, replayRequest, replayResult, replayUrl } from "./replay";
import { detail } from "./testSessions";

describe("replay", () => {
  it.each([
    ["http://a.test/x", "http://a.test/x"],
    ["HTTPS://a.test/x", "HTTPS://a.test/x"],
    ["a.test:8443", "https://a.test:8443"],
    ["a.test:443", "https://a.test:443"],
    ["a.test:8080", "http://a.test:8080"],
    ["a.test:4430", "http://a.test:4430"],
    ["a.test", "http://a.test"],
  ])("targets %s as %s", (url, expected) => {
    expect(replayUrl(url)).toBe(expected);
  });

  it("sends the captured request as it was, without hop and length headers and with no proxy", () => {
    const request = replayRequest(
      detail({
        method: "PUT",
        url: "http://a.test/p?x=1",
        requestHeaders: { Host: "a.test", "content-length": "3", "Transfer-Encoding": "chunked", Connection: "close", "PROXY-CONNECTION": "keep-alive", "x-a": "1", accept: "*/*" },
        requestBody: "abc",
      }),
    );
    expect(request).toMatchObject({ id: "replay", name: "Replay", method: "PUT", url: "http://a.test/p?x=1", params: [], pathVariables: [], auth: { type: "none" }, bodyType: "raw", bodyContent: "abc", bodyParams: [], useProxy: false, followRedirects: true, verifySSL: true });
    expect(request.headers).toEqual([
      { id: "h-0", key: "x-a", value: "1", enabled: true, type: "text" },
      { id: "h-1", key: "accept", value: "*/*", enabled: true, type: "text" },
    ]);
    expect(replayRequest(detail({ requestBody: null }))).toMatchObject({ bodyType: "none", bodyContent: "" });
  });

  it("fills what the answer left out", () => {
    expect(replayResult({})).toEqual({ status: 0, statusText: "", headers: {}, body: null, isJson: false, time: 0, size: 0 });
    expect(replayResult({ status: 201, statusText: "Created", headers: { a: "1" }, body: "x", isJson: true, time: 9, size: 1, error: null })).toEqual({
      status: 201, statusText: "Created", headers: { a: "1" }, body: "x", isJson: true, time: 9, size: 1,
    });
    expect(replayResult({ status: 0, error: "connection refused" }).error).toBe("connection refused");
  });

  it.each([
    ["a text", "refused", "refused"],
    ["an error", new Error("boom"), "boom"],
    ["anything else", { code: 1 }, "Unknown error"],
  ])("turns a failure with %s into an error result", (_, error, text) => {
    expect(replayFailure(error)).toEqual({ status: 0, statusText: "Error", headers: {}, body: null, isJson: false, time: 0, size: 0, error: text });
  });
});
