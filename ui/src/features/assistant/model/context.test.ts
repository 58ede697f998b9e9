import { describe, expect, it } from "vitest";
import { responseRecord } from "@/features/response-viewer/testing";
import { newRequestTemplate, type HttpRequest, type KeyValuePair } from "@/features/workspace";
import { buildAssistantContext } from "./context";

const row = (key: string, value: string, enabled = true): KeyValuePair => ({ id: `${key}-${value}`, key, value, enabled });

function request(fields: Partial<HttpRequest>): HttpRequest {
  return { ...newRequestTemplate(), headers: [], bodyType: "none", bodyContent: "", ...fields };
}

describe("the context a provider is shown", () => {
  it("keeps the member order, enabled rows with a key, the later row of a key, and placeholders unresolved", () => {
    const context = buildAssistantContext(
      request({
        method: "POST",
        url: "{{baseUrl}}/users/:id?access_token={{token}}",
        params: [row("access_token", "{{token}}"), row("page", "1"), row("page", "2"), row("off", "x", false), row("", "y")],
        pathVariables: [row("id", "42")],
        headers: [row("X-API-Key", "k-1"), row("X-Empty-Token", ""), row("Accept", "application/json")],
        bodyType: "json",
        bodyContent: '{"user":{"password":"p4ss","name":"{{name}}"}}',
      }),
      null,
    );
    expect(Object.keys(context)).toEqual(["method", "url", "queryParams", "pathVariables", "headers", "auth", "bodyType", "body"]);
    expect(context).toEqual({
      method: "POST",
      url: "{{baseUrl}}/users/:id?access_token=<redacted>",
      queryParams: { access_token: "<redacted>", page: "2" },
      pathVariables: { id: "42" },
      headers: { "X-API-Key": "<redacted>", "X-Empty-Token": "", Accept: "application/json" },
      auth: { type: "none" },
      bodyType: "json",
      body: '{\n  "user": {\n    "password": "<redacted>",\n    "name": "{{name}}"\n  }\n}',
    });
  });

  it.each([
    [{ type: "apikey", apiKeyKey: "X-Key", apiKeyValue: "v" }, { type: "apikey", in: "header", key: "X-Key", value: "<redacted>" }],
    [{ type: "apikey", apiKeyKey: "k", apiKeyIn: "query" as const }, { type: "apikey", in: "query", key: "k", value: "(empty)" }],
    [{ type: "bearer", bearerToken: "t" }, { type: "bearer", token: "<redacted>" }],
    [{ type: "bearer", bearerToken: "" }, { type: "bearer", token: "(empty)" }],
    [{ type: "basic", basicUsername: "ana", basicPassword: "" }, { type: "basic", username: "<redacted>", password: "(empty)" }],
    [{ type: "digest", digestUsername: "", digestPassword: "p" }, { type: "digest", username: "(empty)", password: "<redacted>" }],
  ])("auth %j is shown as %j", (auth, expected) => {
    expect(buildAssistantContext(request({ auth }), null).auth).toEqual(expected);
  });

  it("a form body is its rows by the value rule; GraphQL variables get the body rule", () => {
    const form = buildAssistantContext(
      request({ bodyType: "x-www-form-urlencoded", bodyParams: [row("username", "ana"), row("password", "x"), row("skip", "1", false)] }),
      null,
    );
    expect(form.body).toBe('{\n  "username": "ana",\n  "password": "<redacted>"\n}');
    const graphql = buildAssistantContext(
      request({ bodyType: "graphql", bodyContent: "query { me { id } }", graphqlVariables: '{"sessionKey":"s"}' }),
      null,
    );
    expect(graphql.body).toBe("query { me { id } }");
    expect(graphql.graphqlVariables).toBe('{\n  "sessionKey": "<redacted>"\n}');
  });

  it("the response gives status, time, size, redacted headers and body, and its error", () => {
    const response = responseRecord({
      status: 0,
      statusText: "Error",
      time: 5,
      size: 0,
      headers: { "set-cookie": "sid=1", "content-type": "application/json" },
      rawBody: '{"refresh_token":"r","id":7}',
      error: "Connection refused",
    });
    expect(buildAssistantContext(request({}), response).response).toEqual({
      status: 0,
      statusText: "Error",
      timeMs: 5,
      sizeBytes: 0,
      headers: { "set-cookie": "<redacted>", "content-type": "application/json" },
      body: '{\n  "refresh_token": "<redacted>",\n  "id": 7\n}',
      networkError: "Connection refused",
    });
    expect(buildAssistantContext(request({}), responseRecord()).response).not.toHaveProperty("networkError");
  });
});
