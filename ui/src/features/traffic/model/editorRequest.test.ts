import { describe, expect, it } from "vitest";
import { editorRequest, editorTabName } from "./editorRequest";
import { detail } from "./testSessions";

const counter = () => {
  let n = 0;
  return () => `id${n++}`;
};

describe("a captured request sent to the editor", () => {
  it("splits the query into parameters and keeps only the headers a user would set", () => {
    const request = editorRequest(
      detail({
        method: "PATCH",
        url: "http://a.test:8080/p/q?a=1&b=x%20y&a=2",
        host: "a.test:8080",
        path: "/p/q?a=1&b=x%20y&a=2",
        requestHeaders: { Host: "a.test", Connection: "keep-alive", "If-None-Match": "W/1", TE: "trailers", Authorization: "Bearer t", "x-a": "1" },
      }),
      counter(),
    );
    expect(request.url).toBe("http://a.test:8080/p/q");
    expect(request.params.map(({ key, value, enabled }) => [key, value, enabled])).toEqual([["a", "1", true], ["b", "x y", true], ["a", "2", true]]);
    expect(request.headers.map(({ key, value }) => [key, value])).toEqual([["Authorization", "Bearer t"], ["x-a", "1"]]);
    expect(new Set([request.id, ...request.params.map((p) => p.id), ...request.headers.map((h) => h.id)]).size).toBe(6);
    expect(request).toMatchObject({ method: "PATCH", auth: { type: "none" }, useProxy: false, followRedirects: true, bodyType: "none", bodyContent: "" });
  });

  it("keeps a URL that does not parse as captured, with no parameters", () => {
    expect(editorRequest(detail({ url: "a.test:443" }))).toMatchObject({ url: "a.test:443", params: [] });
  });

  it.each([
    ["application/json; charset=utf-8", '{"a":1}', "json", '{"a":1}'],
    ["application/ld+json", "{}", "json", "{}"],
    ["application/graphql", "{ me }", "graphql", "{ me }"],
    ["text/plain", "hello", "raw", "hello"],
    [undefined, "hello", "raw", "hello"],
  ])("a body of type %s opens as %s", (type, body, bodyType, content) => {
    const headers: Record<string, string> = type === undefined ? {} : { "Content-Type": type };
    expect(editorRequest(detail({ method: "POST", requestHeaders: headers, requestBody: body }))).toMatchObject({ bodyType, bodyContent: content, bodyParams: [] });
  });

  it("decodes a form body into body parameters", () => {
    const request = editorRequest(detail({ method: "POST", requestHeaders: { "content-type": "application/x-www-form-urlencoded" }, requestBody: "a=1&b=2+3&c=%E2%82%AC" }));
    expect(request.bodyType).toBe("x-www-form-urlencoded");
    expect(request.bodyParams.map(({ key, value, enabled }) => [key, value, enabled])).toEqual([["a", "1", true], ["b", "2 3", true], ["c", "€", true]]);
  });

  it.each(["GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"])("keeps the method %s", (method) => {
    expect(editorRequest(detail({ method })).method).toBe(method);
  });

  it.each(["CONNECT", "TRACE", "PROPFIND"])("opens %s as GET", (method) => {
    expect(editorRequest(detail({ method })).method).toBe("GET");
  });

  it.each([
    ["/short", "GET a.test/short"],
    ["", "GET a.test/"],
    ["/" + "x".repeat(27), `GET a.test/${"x".repeat(27)}`],
    ["/" + "x".repeat(39), `GET a.test/${"x".repeat(27)}…`],
  ])("names the tab for path %j", (path, name) => {
    expect(editorTabName("GET", "a.test", path)).toBe(name);
  });
});
