import { describe, expect, it } from "vitest";
import { formatConsoleArguments } from "./consoleCapture";
import { scriptViewOfRequest, type ScriptResponse } from "./protocol";
import { runPostScript, runPreScript } from "./runScript";
import { request, row } from "@/features/variables/testing";

const held = request({
  url: "{{baseUrl}}/items",
  headers: [row("Accept", "application/json", false), row("X-One", "1")],
  auth: { type: "bearer", bearerToken: "secret-token" },
  bodyParams: [row("f", "v")],
  certificate: { path: "/c.p12", password: "pw" },
});
const pre = (script: string, variables: Record<string, string> = {}) =>
  runPreScript({ kind: "pre", script, request: scriptViewOfRequest(held), variables });

const response: ScriptResponse = {
  status: 201,
  statusText: "Created",
  time: 12,
  size: 2,
  headers: { "Content-Type": "application/json", "X-Trace": "t1" },
  isJson: true,
  data: { id: 5 },
  rawBody: '{"id":5}',
};
const post = (script: string, r: ScriptResponse = response, variables: Record<string, string> = {}) =>
  runPostScript({ kind: "post", script, request: scriptViewOfRequest({ ...held, url: "https://api.test/items?a=1" }), response: r, variables });

describe("the script view of a request", () => {
  it("carries no credentials, form fields or certificate", () => {
    const view = scriptViewOfRequest(held);
    expect(view.auth).toEqual({ type: "bearer" });
    expect(view.bodyParams).toEqual([]);
    expect("certificate" in view).toBe(false);
    expect(view.headers).toEqual(held.headers);
  });
});

describe("pre-request scripts", () => {
  it("share one variable store under four names, storing text", () => {
    const result = pre("pm.environment.set('a', 1); pm.variables.set('b', pm.globals.get('a') + '!'); pm.collectionVariables.unset('token'); console.log(pm.variables.has('a'), pm.globals.get('none'))", { token: "t" });
    expect(result.variables).toEqual({ a: "1", b: "1!" });
    expect(result.logs).toEqual([{ level: "log", message: "true undefined" }]);
  });

  it("edits url, headers and body; the method stays", () => {
    const result = pre(`
      pm.request.url = pm.request.url + '?x=1';
      pm.request.method = 'DELETE';
      pm.request.headers.upsert({ key: 'accept', value: 'text/plain' });
      pm.request.headers.add({ key: 'X-Two', value: '2' });
      pm.request.headers.remove('x-one');
      pm.request.body.raw = pm.request.headers.get('ACCEPT') + ':' + pm.request.method;
    `);
    expect(result.error).toBeUndefined();
    expect(result.request.url).toBe("{{baseUrl}}/items?x=1");
    expect(result.request.method).toBe("GET");
    expect(result.request.headers.map((h) => [h.key, h.value, h.enabled])).toEqual([["Accept", "text/plain", false], ["X-Two", "2", true]]);
    expect(result.request.bodyContent).toBe("text/plain:GET");
  });

  it("assigned url and body become text", () => {
    const result = pre("pm.request.url = 42; pm.request.body.raw = { a: 1 }");
    expect([result.request.url, result.request.bodyContent]).toEqual(["42", "[object Object]"]);
  });

  it("a throw drops the request changes but keeps variables set before it", () => {
    const result = pre("pm.request.headers.add({key:'X-Late', value:'1'}); pm.variables.set('kept', 'yes'); throw new Error('boom')");
    expect(result.request.headers).toEqual(held.headers.map((h) => ({ ...h })));
    expect(result.variables).toEqual({ kept: "yes" });
    expect(result.error).toBe("boom");
    expect(result.logs.at(-1)).toEqual({ level: "error", message: "Script error: boom" });
  });

  it.each([
    ["pm.test is absent", "pm.test('x', () => {})", /^Script error: pm\.test is not available$/],
    ["syntax error", "let = ;", /^Script error: /],
    ["a thrown text", "throw 'plain'", /^Script error: plain$/],
    ["a console method that does not exist", "console.table([])", /^Script error: .*not a function/],
  ])("%s fails the script", (_name, script, message) => {
    expect(pre(script).logs.at(-1)?.message).toMatch(message);
  });

  it("runs in sloppy mode with pm and console as its only parameters", () => {
    const result = pre("undeclared = 5; console.log(typeof pm, typeof console, arguments.length)");
    expect(result.logs[0].message).toBe("object object 2");
  });

  it("does not wait for what the script schedules", () => {
    expect(pre("setTimeout(() => pm.variables.set('x', '1'), 0)").variables).toEqual({});
  });
});

describe("post-response scripts", () => {
  it("read the response and the sent request and record tests in order", () => {
    const result = post(`
      pm.test('status', () => pm.response.to.have.status(201));
      pm.test('json', () => pm.expect(pm.response.json().id).to.equal(5));
      pm.test('header', () => pm.expect(pm.response.headers.get('x-trace')).to.equal('t2'));
      pm.test('thrown text', () => { throw 'nope' });
      pm.variables.set('url', pm.request.url + ' ' + pm.request.method + ' ' + pm.request.headers.get('x-one'));
      console.warn(pm.response.code, pm.response.statusText, pm.response.responseTime, pm.response.text());
    `);
    expect(result.testResults).toEqual([
      { name: "status", passed: true },
      { name: "json", passed: true },
      { name: "header", passed: false, error: 'Expected "t1" to equal "t2"' },
      { name: "thrown text", passed: false, error: "nope" },
    ]);
    expect(result.variables.url).toBe("https://api.test/items?a=1 GET 1");
    expect(result.logs).toEqual([{ level: "warn", message: '201 Created 12 {"id":5}' }]);
  });

  it("parse a body not flagged as JSON on demand, null when it does not parse", () => {
    const text = { ...response, isJson: false, data: "x", rawBody: '{"a":1}' };
    expect(post("console.log(pm.response.json().a)", text).logs[0].message).toBe("1");
    expect(post("console.log(pm.response.json())", { ...text, rawBody: "<html>" }).logs[0].message).toBe("null");
  });

  it("run for a failed request too", () => {
    const failed = { status: 0, statusText: "Error", time: 0, headers: {}, isJson: false, data: "", rawBody: "" };
    const result = post("pm.test('zero', () => pm.expect(pm.response.status).to.equal(0)); console.log(JSON.stringify(pm.response.text()))", failed);
    expect(result.testResults).toEqual([{ name: "zero", passed: true }]);
    expect(result.logs[0].message).toBe('""');
  });

  it("name a member the sandbox does not offer in the failed test, and keep what it does offer", () => {
    const result = post(`
      pm.test('ok', () => pm.response.to.be.ok);
      pm.test('property', () => pm.response.to.have.property('id'));
      pm.test('info', () => pm.info.requestName);
      pm.test('skip', () => pm.test.skip('x', () => {}));
      pm.test('header list', () => pm.response.headers.each(() => {}));
      pm.test('next request', () => postman.setNextRequest('x'));
      pm.test('old tests object', () => { tests['x'] = true; });
      pm.test('offered', () => pm.response.to.have.status(201));
      pm.test('a chain word that checks nothing', () => pm.expect(1).to.be.true);
      console.log(pm.response.to, typeof pm.response.then, String(pm.variables.get('a')));
    `);
    expect(result.testResults.map((test) => [test.name, test.error])).toEqual([
      ["ok", "pm.response.to.be is not available"],
      ["property", "pm.response.to.have.property is not available"],
      ["info", "pm.info is not available"],
      ["skip", "pm.test.skip is not available"],
      ["header list", "pm.response.headers.each is not available"],
      ["next request", "postman is not defined"],
      ["old tests object", "tests is not defined"],
      ["offered", undefined],
      ["a chain word that checks nothing", undefined],
    ]);
    expect(result.logs).toEqual([{ level: "log", message: '{\n  "have": {}\n} undefined undefined' }]);
    expect(pre("pm.response.status").error).toBe("pm.response is not available");
  });

  it("a throw after tests keeps the tests and variables so far", () => {
    const result = post("pm.test('one', () => {}); pm.variables.set('v', '1'); pm.response.to.have.status(500)");
    expect(result.testResults).toEqual([{ name: "one", passed: true }]);
    expect(result.variables).toEqual({ v: "1" });
    expect(result.error).toBe("Expected status 500, got 201");
  });
});

describe("console formatting", () => {
  const cycle: Record<string, unknown> = {};
  cycle.self = cycle;
  it.each<[unknown[], string]>([
    [[{ a: 1 }, null, "x"], '{\n  "a": 1\n} null x'],
    [[undefined, 1, true], "undefined 1 true"],
    [[[1, 2]], "[\n  1,\n  2\n]"],
    [[cycle], "[object Object]"],
    [[Symbol("s")], "Symbol(s)"],
    [[], ""],
  ])("%j", (args, expected) => {
    expect(formatConsoleArguments(args)).toBe(expected);
  });
});
