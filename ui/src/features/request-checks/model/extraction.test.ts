import { describe, expect, it } from "vitest";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { applyExtraction, displayValue, findExtractionCandidates, type ExtractionCandidate } from "./extraction";
import { camel, singular } from "./names";

const row = (id: string, key: string, value: string, extra: { enabled?: boolean; type?: string } = {}) => ({
  id,
  key,
  value,
  enabled: extra.enabled ?? true,
  ...(extra.type ? { type: extra.type } : {}),
});

function request(changes: Partial<HttpRequest> = {}): HttpRequest {
  return {
    ...newRequestTemplate(),
    url: "",
    headers: [],
    auth: { type: "none" },
    bodyType: "none",
    bodyContent: "",
    ...changes,
  };
}

let counter = 0;
const find = (req: HttpRequest, vars: Record<string, string> = {}, reserved: string[] = []) =>
  findExtractionCandidates(req, vars, reserved, () => `c${++counter}`);

const summary = (candidates: ExtractionCandidate[]) => candidates.map((c) => [c.suggestedName, c.value]);
const selectAll = (candidates: ExtractionCandidate[]) => candidates.map((c) => ({ ...c, name: c.suggestedName }));

describe("findExtractionCandidates", () => {
  it("proposes the origin and a numeric id, and applying both rewrites the URL and creates both", () => {
    const req = request({ url: "http://localhost:3000/users/42" });
    const candidates = find(req);
    expect(summary(candidates)).toEqual([
      ["baseUrl", "http://localhost:3000"],
      ["userId", "42"],
    ]);
    const result = applyExtraction(req, selectAll(candidates));
    expect(result.request.url).toBe("{{baseUrl}}/users/{{userId}}");
    expect(result.created).toEqual([
      { key: "baseUrl", value: "http://localhost:3000" },
      { key: "userId", value: "42" },
    ]);
  });

  it.each([
    ["https://a.test/categories/7", "categoryId"],
    ["https://a.test/addresses/5", "addressId"],
    ["https://a.test/api/v2/99", "resourceId"],
    ["https://a.test/99", "resourceId"],
    ["https://a.test/boxes/3", "boxId"],
    ["https://a.test/status/3", "statuId"],
    ["https://a.test/user-groups/1/9f1c2b3a-0d4e-4f56-8a7b-1c2d3e4f5a6b", "userGroupId"],
    ["https://a.test/order_items/12?page=2#top", "orderItemId"],
  ])("names the id in %s as %s", (url, name) => {
    expect(find(request({ url }))[1].suggestedName).toBe(name);
  });

  it.each([
    ["https://a.test/users/:id", ["baseUrl"]],
    ["https://a.test/users/{id}", ["baseUrl"]],
    ["https://a.test/users/12a", ["baseUrl"]],
    ["https://a.test/users/{{id}}", ["baseUrl"]],
    ["localhost:3000/users/5", ["userId"]],
    ["", []],
  ])("finds in %s the names %j", (url, names) => {
    expect(find(request({ url })).map((c) => c.suggestedName)).toEqual(names);
  });

  it("keeps a value a variable already holds under that variable's name and creates nothing for it", () => {
    const req = request({ url: "https://api.test/items" });
    const [candidate] = find(req, { other: "x", host: "https://api.test" });
    expect(candidate).toMatchObject({ suggestedName: "host", existingName: "host" });
    const result = applyExtraction(req, selectAll([candidate]));
    expect(result.request.url).toBe("{{host}}/items");
    expect(result.created).toEqual([]);
  });

  it("merges a bearer token also sent in an Authorization header and rewrites both places", () => {
    const req = request({
      auth: { type: "bearer", bearerToken: "abc123" },
      headers: [row("h1", "Authorization", "Bearer   abc123")],
    });
    const candidates = find(req);
    expect(candidates).toHaveLength(1);
    expect(candidates[0]).toMatchObject({
      suggestedName: "token",
      sensitive: true,
      locations: ["Auth · Bearer token", "Header · Authorization"],
    });
    const { request: rewritten } = applyExtraction(req, selectAll(candidates));
    expect(rewritten.auth.bearerToken).toBe("{{token}}");
    expect(rewritten.headers[0].value).toBe("Bearer {{token}}");
  });

  it("numbers clashing suggestions and avoids taken names", () => {
    const req = request({
      url: "https://api.test",
      auth: { type: "bearer", bearerToken: "first" },
      headers: [row("h1", "X-Auth-Token", "zzz"), row("h2", "authorization", "second")],
    });
    expect(summary(find(req, { baseUrl: "https://other.test" }))).toEqual([
      ["baseUrl2", "https://api.test"],
      ["token", "first"],
      ["authToken", "zzz"],
      ["token2", "second"],
    ]);
  });

  it("treats names as taken whatever their case, and reserved names too", () => {
    const req = request({ url: "https://api.test", auth: { type: "bearer", bearerToken: "t" } });
    expect(summary(find(req, { BASEURL: "https://other.test" }, ["Token", "token2"]))).toEqual([
      ["baseUrl2", "https://api.test"],
      ["token3", "t"],
    ]);
  });

  it("reads every auth field whatever the auth type, in a fixed order", () => {
    const req = request({
      auth: {
        type: "none",
        basicPassword: "bp",
        basicUsername: "bu",
        digestPassword: "dp",
        apiKeyKey: "X-Api-Key",
        apiKeyValue: "k",
      },
    });
    expect(find(req).map((c) => [c.suggestedName, c.sensitive, c.locations[0]])).toEqual([
      ["password", true, "Auth · Basic password"],
      ["username", false, "Auth · Basic username"],
      ["password2", true, "Auth · Digest password"],
      ["apiKey", true, "Auth · API key"],
    ]);
  });

  it("takes only credential headers, and only enabled ones with a value", () => {
    const req = request({
      headers: [
        row("1", "Accept", "application/json"),
        row("2", " x-api-key ", "k1"),
        row("3", "Authorization", "Basic dXNlcg=="),
        row("4", "X-Token", "off", { enabled: false }),
        row("5", "Api-Key", ""),
      ],
    });
    const candidates = find(req);
    expect(summary(candidates)).toEqual([
      ["apiKey", "k1"],
      ["token", "dXNlcg=="],
    ]);
    expect(candidates[1].targets).toEqual([{ kind: "header", id: "3", prefix: "Basic " }]);
  });

  it("takes token-like query parameters and form fields but not files or ordinary keys", () => {
    const req = request({
      params: [row("q1", "api_key", "abc"), row("q2", "page", "2")],
      bodyType: "form-data",
      bodyParams: [row("f1", "client_secret", "s3"), row("f2", "password", "file.bin", { type: "file" })],
    });
    const candidates = find(req);
    expect(candidates.map((c) => [c.suggestedName, c.locations])).toEqual([
      ["apiKey", ["Query · api_key"]],
      ["clientSecret", ["Body · client_secret"]],
    ]);
    const { request: rewritten } = applyExtraction(req, selectAll(candidates));
    expect(rewritten.params.map((p) => p.value)).toEqual(["{{apiKey}}", "2"]);
    expect(rewritten.bodyParams.map((p) => p.value)).toEqual(["{{clientSecret}}", "file.bin"]);
  });

  it("finds web tokens in the body and GraphQL variables and replaces every occurrence", () => {
    const jwt = "eyJhbGciOi.eyJzdWIiOi.sig_-1";
    const req = request({
      method: "POST",
      bodyType: "graphql",
      bodyContent: `{"a":"${jwt}","b":"${jwt}","c":"xeyJabcd.efgh.ij"}`,
      graphqlVariables: `{"t":"${jwt}"}`,
    });
    const candidates = find(req);
    expect(candidates.map((c) => [c.value, c.locations])).toEqual([[jwt, ["Body", "GraphQL variables"]]]);
    const { request: rewritten } = applyExtraction(req, selectAll(candidates));
    expect(rewritten.bodyContent).toBe('{"a":"{{token}}","b":"{{token}}","c":"xeyJabcd.efgh.ij"}');
    expect(rewritten.graphqlVariables).toBe('{"t":"{{token}}"}');
  });

  it("ignores web tokens in form bodies", () => {
    const req = request({ bodyType: "x-www-form-urlencoded", bodyContent: "eyJabcd.efgh.ij" });
    expect(find(req)).toEqual([]);
  });

  it("never proposes a value that already holds a placeholder", () => {
    const req = request({
      url: "{{host}}/users/{{id}}",
      auth: { type: "bearer", bearerToken: "{{tok}}" },
      headers: [row("1", "Authorization", "Bearer {{tok}}")],
    });
    expect(find(req)).toEqual([]);
  });
});

describe("applyExtraction", () => {
  it("creates a renamed variable even when the value had an existing one", () => {
    const req = request({ url: "https://api.test/x" });
    const [candidate] = find(req, { host: "https://api.test" });
    const result = applyExtraction(req, [{ ...candidate, name: "api" }]);
    expect(result.request.url).toBe("{{api}}/x");
    expect(result.created).toEqual([{ key: "api", value: "https://api.test" }]);
  });

  it("leaves a target alone when the request no longer holds the value there", () => {
    const req = request({ url: "https://api.test/users/42" });
    const candidates = find(req);
    const changed = { ...req, url: "https://api.test/users/43" };
    expect(applyExtraction(changed, selectAll(candidates)).request.url).toBe("{{baseUrl}}/users/43");
  });

  it("does not change the request it was given", () => {
    const req = request({ url: "https://api.test/users/42" });
    applyExtraction(req, selectAll(find(req)));
    expect(req.url).toBe("https://api.test/users/42");
  });
});

describe("name helpers", () => {
  it.each([
    ["x-api-key", "apiKey"],
    ["X_Auth_Token", "authToken"],
    ["client.secret  ID", "clientSecretId"],
    ["---", "value"],
    ["x-", "value"],
    ["API", "api"],
  ])("camel(%j) is %j", (text, expected) => expect(camel(text)).toBe(expected));

  it.each([
    ["categories", "category"],
    ["addresses", "address"],
    ["boxes", "box"],
    ["quizzes", "quizz"],
    ["branches", "branch"],
    ["dishes", "dish"],
    ["users", "user"],
    ["class", "class"],
    ["data", "data"],
  ])("singular(%j) is %j", (word, expected) => expect(singular(word)).toBe(expected));
});

describe("displayValue", () => {
  it.each([
    [{ value: "12345678", sensitive: true }, "••••••••"],
    [{ value: "abcdefghijklmnopqrst", sensitive: true }, "abcd••••••••st"],
    [{ value: "a".repeat(48), sensitive: false }, "a".repeat(48)],
    [{ value: "a".repeat(49), sensitive: false }, `${"a".repeat(48)}…`],
  ])("shows %j as %j", (candidate, shown) => expect(displayValue(candidate)).toBe(shown));
});
