import { describe, expect, it } from "vitest";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { checkRequest } from "./checkRequest";

const header = (key: string, value = "x", enabled = true) => ({ id: `${key}-${Math.random()}`, key, value, enabled });

/** A request that no rule flags, to be changed one field at a time. */
function cleanRequest(changes: Partial<HttpRequest> = {}): HttpRequest {
  return { ...newRequestTemplate(), url: "https://api.test/users", bodyType: "none", bodyContent: "", ...changes };
}

const response = (status: number, extra: { error?: string; headers?: Record<string, string> } = {}) => ({
  status,
  error: extra.error ?? null,
  headers: extra.headers ?? {},
});

const ids = (request: HttpRequest, res: ReturnType<typeof response> | null = null, vars: Record<string, string> = {}) =>
  checkRequest(request, res, vars).map((finding) => finding.id);

describe("checkRequest on the request alone", () => {
  it("finds only the body on GET in the default new request", () => {
    const findings = checkRequest(newRequestTemplate(), null, {});
    expect(findings).toEqual([
      expect.objectContaining({ id: "body-on-get", severity: "warning", title: "Corpo definido em um GET" }),
    ]);
  });

  it("finds nothing in a clean request", () => {
    expect(checkRequest(cleanRequest(), null, {})).toEqual([]);
  });

  it.each([
    ["", ["url-empty"]],
    ["   ", ["url-empty"]],
    ["localhost:3000/users", ["url-no-protocol"]],
    ["HTTPS://api.test", []],
    ["ftp://files.test", ["url-no-protocol"]],
  ])("URL %j gives %j", (url, expected) => {
    expect(ids(cleanRequest({ url }))).toEqual(expected);
  });

  it("treats a leading placeholder as the URL's protocol and reports it only while undefined", () => {
    const request = cleanRequest({ url: "{{baseUrl}}/users" });
    expect(ids(request, null, { baseUrl: "https://api.test" })).toEqual([]);
    const [finding] = checkRequest(request, null, {});
    expect(finding).toMatchObject({ id: "unresolved-vars", severity: "error", title: "Variável não resolvida: {{baseUrl}}" });
  });

  it("lists unresolved names once each, header keys and disabled rows included", () => {
    const request = cleanRequest({
      url: "https://api.test/{{a}}",
      headers: [header("{{b}}", "{{a}}"), header("X", "{{c}}", false)],
    });
    expect(checkRequest(request, null, {})[0].title).toBe("Variável não resolvida: {{a}}, {{b}}, {{c}}");
  });

  it("lists empty path variables braced first, then colon ones", () => {
    const request = cleanRequest({ url: "https://api.test/users/:id/posts/{postId}", pathVariables: [] });
    expect(checkRequest(request, null, {})).toEqual([
      expect.objectContaining({ id: "empty-path-vars", title: "Path variable sem valor: postId, id" }),
    ]);
  });

  it("accepts path variables that have an enabled row with a value", () => {
    const request = cleanRequest({
      url: "https://api.test/users/:id/posts/{postId}",
      pathVariables: [header("id", "7"), { ...header("postId", "9"), enabled: false }],
    });
    expect(checkRequest(request, null, {})[0].title).toBe("Path variable sem valor: postId");
  });

  it("reports an unresolved placeholder but no parse error in a broken JSON body", () => {
    const request = cleanRequest({ method: "POST", bodyType: "json", bodyContent: '{ "t": "{{token}}"' });
    expect(ids(request)).toEqual(["unresolved-vars"]);
  });

  it.each([
    ["json", { bodyContent: "{" }, "Corpo JSON inválido"],
    ["graphql", { bodyContent: "query { a }", graphqlVariables: "{ nope" }, "GraphQL variables não são JSON válido"],
  ])("reports a %s body that does not parse with the parser's message", (bodyType, fields, title) => {
    const [finding] = checkRequest(cleanRequest({ method: "POST", bodyType, ...fields }), null, {});
    expect(finding).toMatchObject({ id: "invalid-json", severity: "error", title });
    expect(finding.detail).toMatch(/^Depois da substituição de variáveis o conteúdo não faz parse: .+/);
  });

  it("parses the JSON body after substitution and skips blank bodies", () => {
    const post = (bodyContent: string) => cleanRequest({ method: "POST", bodyType: "json", bodyContent });
    expect(ids(post('{"n": {{n}}}'), null, { n: "1" })).toEqual([]);
    expect(ids(post('{"n": {{n}}}'), null, { n: "oops" })).toEqual(["invalid-json"]);
    expect(ids(post("  "))).toEqual([]);
  });

  it("flags a manual Authorization beside configured auth over plain http, in that order", () => {
    const request = cleanRequest({
      url: "http://api.test",
      headers: [header("Authorization", "Bearer abc")],
      auth: { type: "bearer", bearerToken: "abc" },
    });
    expect(ids(request)).toEqual(["auth-conflict", "plaintext-credentials"]);
  });

  it.each([
    ["bearer without a token", { auth: { type: "bearer", bearerToken: " " } }, ["empty-bearer"]],
    ["basic auth over http", { url: "HTTP://api.test", auth: { type: "basic" } }, ["plaintext-credentials"]],
    ["a manual header over http", { url: "http://api.test", headers: [header("authorization")] }, ["plaintext-credentials"]],
    ["a disabled manual header", { url: "http://api.test", headers: [header("Authorization", "x", false)] }, []],
    ["certificate checks off", { verifySSL: false }, ["ssl-disabled"]],
    ["a body on HEAD", { method: "head", bodyType: "text" }, ["body-on-get"]],
  ])("%s", (_label, changes, expected) => {
    expect(ids(cleanRequest(changes as Partial<HttpRequest>))).toEqual(expected);
  });

  it("lists each repeated header form once, ignoring disabled and keyless rows", () => {
    const request = cleanRequest({
      headers: [header("Accept"), header("accept"), header("ACCEPT"), header("accept"), header("Accept", "x", false), header("")],
    });
    expect(checkRequest(request, null, {})).toEqual([
      expect.objectContaining({ id: "duplicate-headers", severity: "info", title: "Header repetido: accept, ACCEPT" }),
    ]);
  });
});

describe("checkRequest with a response", () => {
  it.each([
    [200, []],
    [400, ["status-400"]],
    [401, ["status-401", "missing-auth"]],
    [403, ["status-403", "missing-auth"]],
    [404, ["status-404"]],
    [405, ["status-405"]],
    [415, ["status-415"]],
    [429, ["status-429"]],
    [500, ["status-500"]],
    [502, []],
  ])("status %d gives %j", (status, expected) => {
    expect(ids(cleanRequest(), response(status))).toEqual(expected);
  });

  it("does not ask for auth when some is configured or sent by hand", () => {
    expect(ids(cleanRequest({ auth: { type: "basic" } }), response(401))).toEqual(["status-401"]);
    expect(ids(cleanRequest({ headers: [header("Authorization")] }), response(403))).toEqual(["status-403"]);
  });

  it("gives the 401 hint as a warning and missing auth as an error", () => {
    const findings = checkRequest(cleanRequest(), response(401), {});
    expect(findings.map((f) => [f.severity, f.title])).toEqual([
      ["warning", "Não autenticado (401)"],
      ["error", "Endpoint exige autenticação e nenhuma foi enviada"],
    ]);
    expect(findings[1].detail).toBe("A resposta foi 401 e a requisição não tem auth configurada nem header Authorization.");
  });

  it("reads the first Retry-After header, ignoring case", () => {
    const findings = checkRequest(cleanRequest(), response(429, { headers: { "retry-AFTER": "30" } }), {});
    expect(findings.map((f) => f.id)).toEqual(["status-429", "retry-after"]);
    expect(findings[1].title).toBe("Retry-After: 30");
  });

  it("starts the network error's detail with the error text and a full stop", () => {
    const [finding] = checkRequest(cleanRequest(), response(0, { error: "connection refused" }), {});
    expect(finding.id).toBe("network-error");
    expect(finding.detail.startsWith("connection refused. Confira host/DNS")).toBe(true);
  });

  it.each([
    [false, ["redirect-not-followed"]],
    [true, []],
  ])("a 302 with followRedirects %s gives %j", (followRedirects, expected) => {
    const findings = checkRequest(cleanRequest({ followRedirects }), response(302), {});
    expect(findings.map((f) => f.id)).toEqual(expected);
    if (expected.length) expect(findings[0].title).toBe("Redirecionamento não seguido (302)");
  });
});
