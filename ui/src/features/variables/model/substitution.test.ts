import { describe, expect, it } from "vitest";
import type { FolderNode } from "@/features/workspace";
import { request, row, workspace } from "../testing";
import { pathVariableNames, rebuildPathVariableRows } from "./pathVariables";
import { resolveRequest, unresolvedVariables } from "./resolve";
import { buildScopeMap, valueMap } from "./scopes";
import { substitute } from "./substitute";

describe("placeholder substitution", () => {
  const values = { userId: "7", loop: "{{userId}}", empty: "" };
  it.each([
    ["/users/{{userId}}", "/users/7"],
    ["/users/{{ userId }}", "/users/7"],
    ["{{ missing }}/x", "{{missing}}/x"],
    ["{{loop}}", "{{userId}}"],
    ["a{{empty}}b", "ab"],
    ["{{}}", "{{}}"],
    ["{ {userId}}", "{ {userId}}"],
    ["", ""],
  ])("%s gives %s", (text, expected) => {
    expect(substitute(text, values)).toBe(expected);
  });

  it("does not take names from the object prototype", () => {
    expect(substitute("{{constructor}}{{__proto__}}", {})).toBe("{{constructor}}{{__proto__}}");
  });
});

describe("scopes", () => {
  const inner: FolderNode = {
    id: "inner",
    type: "folder",
    name: "Inner",
    isOpen: true,
    variables: [row("host", "inner.test"), row("off", "folder", false)],
    children: [{ id: "req", type: "request", name: "R", request: request() }],
  };
  const outer: FolderNode = { id: "outer", type: "folder", name: "Outer", isOpen: true, variables: [row("host", "outer.test"), row("", "x")], children: [inner] };
  const ws = workspace({
    globalVariables: [row("host", "global.test"), row("off", "global"), row("g", "1")],
    environments: [{ id: "env", name: "Dev", variables: [row("host", "env.test"), row("e", "2")] }],
    collections: [outer],
  });

  it("the innermost folder wins, disabled and keyless rows are ignored", () => {
    const scopes = buildScopeMap(ws, "env", "req");
    expect(valueMap(scopes)).toEqual({ host: "inner.test", off: "global", g: "1", e: "2" });
    expect(scopes.host).toEqual({ value: "inner.test", folderId: "inner", id: "row-host", source: "folder", secret: false });
    expect(scopes.e.folderId).toBe("env");
    expect(scopes.g.folderId).toBe("global");
  });

  it.each([
    ["the folder path without an environment", null, "inner", "inner.test"],
    ["an outer folder as source", "env", "outer", "outer.test"],
    ["a node no longer in the tree", "env", "gone", "env.test"],
    ["a tab opened from no node", null, null, "global.test"],
  ])("%s", (_name, env, source, expected) => {
    expect(valueMap(buildScopeMap(ws, env, source)).host).toBe(expected);
  });
});

describe("path variables", () => {
  it("lists braced names first, then colon names, each once, ignoring double braces", () => {
    expect(pathVariableNames("https://x.test/{org}/:repo.name/:my-id/{{base}}/{org}?q=:no")).toEqual(["org", "repo.name", "my-id"]);
  });

  it("rebuilds rows keeping known values", () => {
    const rows = rebuildPathVariableRows("/:a/:b", [row("a", "1"), row("gone", "2")], () => "new");
    expect(rows).toEqual([row("a", "1"), { id: "new", key: "b", value: "", enabled: true, type: "text" }]);
  });

  it.each([
    ["https://x.test/users/:id?x=1", [row("id", "42")], "https://x.test/users/42?x=1"],
    ["https://x.test/users/:id#top", [row("id", "42")], "https://x.test/users/42#top"],
    ["https://x.test/:id/:idx", [row("id", "1")], "https://x.test/1/:idx"],
    ["https://x.test/{id}/{{id}}", [row("id", "1")], "https://x.test/1/{{id}}"],
    ["https://x.test/:repo.name/x", [row("repo.name", "q")], "https://x.test/q/x"],
    ["https://x.test/:repoXname", [row("repo.name", "q")], "https://x.test/:repoXname"],
    ["https://x.test/:a-b", [row("a-b", "{{v}}")], "https://x.test/V"],
    ["https://x.test/:id", [row("id", "1", false)], "https://x.test/:id"],
  ])("%s", (url, rows, expected) => {
    expect(resolveRequest(request({ url, pathVariables: rows }), { v: "V" }).url).toBe(expected);
  });
});

describe("resolution and unresolved names", () => {
  it("substitutes every field the back end reads and lists what stays", () => {
    const held = request({
      url: "{{base}}/a",
      bodyContent: "{{body}} {{nope}}",
      graphqlVariables: '{"id": "{{gid}}"}',
      auth: { type: "bearer", bearerToken: "{{token}}", basicUsername: "", apiKeyKey: "{{k}}" },
      headers: [row("X-{{h}}", "{{hv}}", false)],
      params: [row("p", "{{base}}")],
      certificate: { path: "/c/{{cert}}.p12", password: "" },
    });
    const resolved = resolveRequest(held, { token: "T", body: "B", h: "H" });
    expect(resolved.auth).toEqual({ type: "bearer", bearerToken: "T", apiKeyKey: "{{k}}" });
    expect(resolved.headers[0]).toMatchObject({ key: "X-H", value: "{{hv}}", enabled: false });
    expect(resolved.certificate).toEqual({ path: "/c/{{cert}}.p12" });
    expect(resolved.bodyContent).toBe("B {{nope}}");
    expect(unresolvedVariables(resolved)).toEqual(["base", "nope", "gid", "k", "hv"]);
  });
});
