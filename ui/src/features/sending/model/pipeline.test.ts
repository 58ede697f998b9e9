import { describe, expect, it, vi } from "vitest";
import { runJob, type SandboxOptions, type SandboxWorker } from "@/features/scripting";
import { request, row, workspace } from "@/features/variables/testing";
import type { HistoryEntry, HttpRequest, Workspace } from "@/features/workspace";
import { fakeBridge, okResponse } from "../testing";
import { HISTORY_LIMIT } from "./history";
import { LARGE_BODY_CHARS, runRequest, sendRequest } from "./pipeline";
import type { ResponseRecord } from "./records";
import { cancelFromTab, sendFromTab, type SendingTab } from "../state/workbenchSend";
import type { StreamEvent } from "./eventStream";

// Scripts run in-process through the same runner the worker uses.
const inProcessSandbox: SandboxOptions = {
  createWorker: () => {
    const worker: SandboxWorker = {
      onmessage: null,
      onerror: null,
      terminate() {},
      postMessage(job) {
        const copy = structuredClone(job);
        setTimeout(() => worker.onmessage?.({ data: { ok: true, result: runJob(copy as never) } }), 0);
      },
    };
    return worker;
  },
};

describe("send", () => {
  it("prepares the record, keeps the body as data and reports the status class", async () => {
    const fake = fakeBridge(async () => okResponse({ status: 404, body: '{"e":1}' }));
    const track = vi.fn();
    const held = request({ url: "https://{{h}}/a", params: [row("q", "1")], bodyType: "graphql", bodyContent: "{a}" });
    const response = await sendRequest(held, [], { h: "api.test" }, { bridge: fake.bridge, track });
    expect(fake.sent[0]).toMatchObject({ url: "https://api.test/a?q=1", bodyType: "json" });
    expect(response).toMatchObject({ url: "https://api.test/a?q=1", status: 404, data: { e: 1 }, rawBody: '{"e":1}' });
    expect(track).toHaveBeenCalledWith("request_executed", { method: "GET", bodyType: "graphql", statusClass: "4xx" });
  });

  it.each<[string, unknown, string]>([
    ["a text", "Command execute_http_request is not available yet", "Command execute_http_request is not available yet"],
    ["an error", new Error("socket closed"), "socket closed"],
    ["anything else", 42, "Communication with the back end failed."],
  ])("a rejection with %s becomes the System Error record", async (_name, rejection, error) => {
    const fake = fakeBridge(() => Promise.reject(rejection));
    const track = vi.fn();
    const response = await sendRequest(request({ url: "{{base}}/x" }), [], { base: "https://api.test" }, { bridge: fake.bridge, track });
    expect(response).toEqual({
      url: "{{base}}/x", status: 0, statusText: "System Error", time: 0, size: 0, headers: {}, body: "", data: null, rawBody: "", isJson: false, setCookies: [], error,
    });
    expect(track).toHaveBeenCalledWith("request_executed", { method: "GET", bodyType: "json", statusClass: "error" });
  });

  it("a back-end error record with status 0 reports 0xx and keeps a non-JSON body as text", async () => {
    const fake = fakeBridge(async () => okResponse({ status: 0, statusText: "Error", isJson: true, body: "", error: "Invalid URL" }));
    const track = vi.fn();
    const response = await sendRequest(request(), [], {}, { bridge: fake.bridge, track });
    expect(track.mock.calls[0][1].statusClass).toBe("0xx");
    expect(response.data).toBe("");
  });
});

describe("a large body", () => {
  const largeJson = JSON.stringify({ items: "x".repeat(LARGE_BODY_CHARS), id: 7 });

  it("is parsed only when its data is read, and a post-response script still reads it as JSON", async () => {
    const fake = fakeBridge(async () => okResponse({ body: largeJson }));
    const parse = vi.spyOn(JSON, "parse");
    const response = await sendRequest(request(), [], {}, { bridge: fake.bridge });
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
    // Neither kept on the record nor copied with it (to a script's worker, say).
    expect(Object.keys(response)).not.toContain("data");
    expect((response.data as { id: number }).id).toBe(7);
    expect(structuredClone(response)).not.toHaveProperty("data");

    const ran = await runRequest(request({ postRequestScript: "pm.test('id', () => pm.expect(pm.response.json().id).to.equal(7))" }), [], {}, { bridge: fake.bridge, sandbox: inProcessSandbox });
    expect(ran.testResults).toEqual([{ name: "id", passed: true }]);
  });
});

describe("run", () => {
  it("applies the pre-request script before substitution and gives the post script the URL sent", async () => {
    const fake = fakeBridge(async (r) => okResponse({ body: JSON.stringify({ echoed: r.url }) }));
    const held = request({
      url: "{{baseUrl}}/items",
      params: [row("page", "2")],
      preRequestScript: "console.log(pm.request.url); pm.request.url = 'http://{{host}}/items'; pm.variables.set('host', 'localhost:3000')",
      postRequestScript: "pm.test('url', () => pm.expect(pm.request.url).to.equal('http://localhost:3000/items?page=2')); pm.variables.set('seen', pm.response.json().echoed)",
    });
    const result = await runRequest(held, [], { baseUrl: "https://x.test" }, { bridge: fake.bridge, sandbox: inProcessSandbox });
    expect(fake.sent[0].url).toBe("http://localhost:3000/items?page=2");
    expect(result.testResults).toEqual([{ name: "url", passed: true }]);
    expect(result.scriptLogs).toEqual([{ level: "log", message: "{{baseUrl}}/items" }]);
    expect(result.variableChanges).toEqual({ baseUrl: "https://x.test", host: "localhost:3000", seen: "http://localhost:3000/items?page=2" });
    expect(result.unresolvedVariables).toEqual([]);
  });

  it("a failing pre-request script still sends the request unchanged; blank scripts start no worker", async () => {
    const fake = fakeBridge();
    const createWorker = vi.fn(inProcessSandbox.createWorker!);
    const held = request({ url: "https://api.test/{{missing}}", preRequestScript: "pm.request.headers.add({key:'X', value:'1'}); pm.variables.set('v', '1'); throw new Error('bad')", postRequestScript: "  \n " });
    const result = await runRequest(held, [], {}, { bridge: fake.bridge, sandbox: { createWorker } });
    expect(createWorker).toHaveBeenCalledTimes(1);
    expect(fake.sent[0].headers).toEqual([]);
    expect(fake.sent[0].url).toBe("https://api.test/%7B%7Bmissing%7D%7D");
    expect(result.variableChanges).toEqual({ v: "1" });
    expect(result.scriptLogs).toEqual([{ level: "error", message: "Script error: bad" }]);
    expect(result.unresolvedVariables).toEqual(["missing"]);
  });
});

interface TabState {
  events: string[];
  loading: boolean;
  streamEvents: StreamEvent[];
  response?: ResponseRecord;
}

function harness(options: { answer?: Parameters<typeof fakeBridge>[0]; ws?: Workspace } = {}) {
  const fake = fakeBridge(options.answer);
  const workspaces = new Map<string, Workspace>([["ws-1", options.ws ?? workspace()], ["ws-2", workspace({ id: "ws-2" })]]);
  const lines: [string, string, unknown?][] = [];
  const tab: TabState & SendingTab = {
    events: [],
    loading: false,
    streamEvents: [],
    begin() {
      this.events.push("begin");
      this.loading = true;
    },
    appendStreamEvents(events) {
      this.streamEvents = [...this.streamEvents, ...events];
    },
    finish(response) {
      this.events.push("finish");
      this.response = response;
      this.loading = false;
    },
    stopLoading() {
      this.events.push("stop");
      this.loading = false;
    },
  };
  let n = 0;
  const send = (req: HttpRequest, extra: Partial<Parameters<typeof sendFromTab>[0]> = {}) =>
    sendFromTab({
      workspace: workspaces.get("ws-1")!,
      activeEnvironmentId: null,
      sourceNodeId: null,
      request: req,
      tab,
      updateWorkspace: (id, change) => workspaces.set(id, change(workspaces.get(id)!)),
      log: (level, message, details) => lines.push([level, message, details]),
      deps: { bridge: fake.bridge, sandbox: inProcessSandbox, makeId: () => `id-${++n}`, now: () => 1000 },
      ...extra,
    });
  return { fake, workspaces, lines, tab, send };
}

describe("workbench send", () => {
  it("subscribes before calling the back end, writes the console lines in order and ends the subscription", async () => {
    const h = harness({
      ws: workspace({ globalVariables: [row("host", "api.test")] }),
      answer: async (r) => {
        h.fake.emitChunk(r.id, "data: one\n\n");
        h.fake.emitChunk("other-request", "data: not mine\n\n");
        h.fake.emitChunk(r.id, "data: two\n\n");
        return okResponse({ status: 201, statusText: "Created", time: 7, size: 3, setCookies: [{ url: "https://api.test/a", value: "sid=1" }] });
      },
    });
    const held = request({ id: "req-1", method: "POST", url: "https://{{host}}/a", postRequestScript: "console.error('e'); console.log('l'); pm.test('ok', () => {}); pm.test('bad', () => pm.expect(1).to.equal(2))" });
    await h.send(held);
    expect(h.fake.calls).toEqual(["listen http-stream-chunk", "execute_http_request", "unlisten http-stream-chunk"]);
    expect(h.tab.events).toEqual(["begin", "finish"]);
    expect(h.tab.streamEvents.map((e) => [e.seq, e.data])).toEqual([[1, "one"], [2, "two"]]);
    expect(h.lines.map(([level, message]) => `${level} ${message}`)).toEqual([
      "info Sending POST request to https://api.test/a",
      "error [Script] e",
      "info [Script] l",
      "success [Test] ok",
      "error [Test] bad — Expected 1 to equal 2",
      "success Request completed with status 201 Created",
    ]);
    expect(h.lines[0][2]).toMatchObject({ headers: [], params: [], body: held.bodyContent });
    expect(h.lines.at(-1)![2]).toEqual({ url: "https://api.test/a", time: "7ms", size: "3 bytes" });
    const ws = h.workspaces.get("ws-1")!;
    expect(ws.cookieJar.map((c) => [c.domain, c.name, c.value])).toEqual([["api.test", "sid", "1"]]);
    expect(ws.history).toEqual([{ id: "id-1", method: "POST", url: "https://{{host}}/a", timestamp: 1000, useProxy: true }]);
  });

  it.each<[string, Parameters<typeof okResponse>[0], string[]]>([
    ["a 4xx", { status: 404, statusText: "Not Found", body: '{"m":"x"}' }, ["error Request failed with status 404 Not Found"]],
    ["an error record", { status: 0, statusText: "Error", body: "", isJson: false, error: "Invalid URL" }, ["error Request error: Invalid URL"]],
    ["a cancel", { status: 0, statusText: "Cancelled", body: "", isJson: false, error: "Request was cancelled by user" }, ["error Request error: Request was cancelled by user"]],
  ])("summarises %s", async (_name, response, expected) => {
    const h = harness({ answer: async () => okResponse(response) });
    await h.send(request());
    expect(h.lines.slice(1).map(([level, message]) => `${level} ${message}`)).toEqual(expected);
    if (response!.status === 404) expect((h.lines[1][2] as { response: unknown }).response).toEqual({ m: "x" });
  });

  it("a failure with a large body carries its text to the console, not the parsed value", async () => {
    const body = JSON.stringify(["y".repeat(LARGE_BODY_CHARS)]);
    const h = harness({ answer: async () => okResponse({ status: 500, statusText: "Internal Server Error", body }) });
    await h.send(request());
    expect((h.lines[1][2] as { response: unknown }).response).toBe(body);
  });

  it("masks secret values in every console line and its details, while the request carries them", async () => {
    const secret = { ...row("token", "s3cr3t-value"), secret: true };
    const h = harness({
      ws: workspace({ globalVariables: [secret, row("host", "api.test")] }),
      answer: async () => okResponse({ status: 401, statusText: "Unauthorized", body: '{"echo":"s3cr3t-value"}' }),
    });
    await h.send(
      request({
        url: "https://{{host}}/a?key={{token}}",
        headers: [row("Authorization", "Bearer {{token}}")],
        postRequestScript: "console.log(pm.variables.get('token')); pm.test('got ' + pm.variables.get('token'), () => {})",
      }),
    );
    expect(h.fake.sent[0].url).toBe("https://api.test/a?key=s3cr3t-value");
    expect(h.lines.map(([, message]) => message)).toEqual([
      "Sending GET request to https://api.test/a?key=••••••",
      "[Script] ••••••",
      "[Test] got ••••••",
      "Request failed with status 401 Unauthorized",
    ]);
    const shown = JSON.stringify(h.lines);
    expect(shown).not.toContain("s3cr3t-value");
    expect(h.lines[0][2]).toMatchObject({ headers: [{ key: "Authorization", value: "Bearer ••••••" }] });
    expect(h.lines[3][2]).toMatchObject({ url: "https://api.test/a?key=••••••", response: { echo: "••••••" } });
  });

  it("names unresolved variables and writes script variables back, new ones as globals", async () => {
    const h = harness({ ws: workspace({ environments: [{ id: "env", name: "E", variables: [row("token", "old")] }] }) });
    await h.send(request({ url: "https://api.test/{{ nope }}/{{other}}", postRequestScript: "pm.environment.set('token', 'new'); pm.globals.set('fresh', 'f')" }), { activeEnvironmentId: "env" });
    expect(h.lines[1]).toEqual(["error", "Unresolved variables: {{nope}}, {{other}} — check your environments or folder variables.", undefined]);
    const ws = h.workspaces.get("ws-1")!;
    expect(ws.environments[0].variables[0].value).toBe("new");
    expect(ws.globalVariables).toEqual([{ id: "id-2", key: "fresh", value: "f", enabled: true }]);
  });

  it("a late answer writes into the workspace it was sent from", async () => {
    let release!: () => void;
    const h = harness({
      answer: () => new Promise((done) => (release = () => done(okResponse({ setCookies: [{ url: "https://api.test/", value: "late=1" }] })))),
    });
    const pending = h.send(request({ url: "https://api.test/", postRequestScript: "pm.variables.set('n', '1')" }));
    await vi.waitFor(() => expect(release).toBeTypeOf("function"));
    const other = h.workspaces.get("ws-2");
    release();
    await pending;
    expect(h.workspaces.get("ws-2")).toBe(other);
    const ws = h.workspaces.get("ws-1")!;
    expect(ws.history).toHaveLength(1);
    expect(ws.cookieJar.map((c) => c.name)).toEqual(["late"]);
    expect(ws.globalVariables.map((v) => v.key)).toEqual(["n"]);
  });

  it("the history keeps the newest 50, the new entry first with its placeholders", async () => {
    const old: HistoryEntry[] = Array.from({ length: HISTORY_LIMIT }, (_, i) => ({ id: `h${i}`, method: "GET", url: `/${i}`, timestamp: i, useProxy: false }));
    const h = harness({ ws: workspace({ history: old }) });
    await h.send(request({ url: "{{base}}/new" }));
    const history = h.workspaces.get("ws-1")!.history;
    expect(history).toHaveLength(HISTORY_LIMIT);
    expect(history[0].url).toBe("{{base}}/new");
    expect(history.at(-1)!.id).toBe("h48");
  });

  it("a throw during the run is reported and stops loading; the subscription still ends", async () => {
    const h = harness();
    h.tab.finish = () => {
      throw new Error("tab gone");
    };
    const developerConsole = vi.spyOn(console, "error").mockImplementation(() => {});
    await h.send(request());
    developerConsole.mockRestore();
    expect(h.lines.at(-1)).toEqual(["error", "Exception during request: tab gone", undefined]);
    expect(h.tab.events).toEqual(["begin", "stop"]);
    expect(h.tab.response).toBeUndefined();
    expect(h.fake.calls.at(-1)).toBe("unlisten http-stream-chunk");
  });

  it("a stream listener that cannot be registered does not stop the send", async () => {
    const h = harness();
    h.fake.refuseListening();
    const developerConsole = vi.spyOn(console, "error").mockImplementation(() => {});
    await h.send(request());
    expect(developerConsole).toHaveBeenCalled();
    developerConsole.mockRestore();
    expect(h.tab.events).toEqual(["begin", "finish"]);
  });

  it("a WebSocket URL takes its own road", async () => {
    const h = harness({ ws: workspace({ globalVariables: [row("ws", "wss://echo.test")] }) });
    const connect = vi.fn();
    expect(await h.send(request({ url: "{{ws}}/socket" }), { connectWebSocket: connect })).toBe("websocket");
    expect(connect).toHaveBeenCalledOnce();
    expect(h.fake.calls).toEqual([]);
  });

  it("cancel calls the back end only for a loading tab and never throws", async () => {
    const h = harness();
    await cancelFromTab({ isLoading: false, requestId: "r" }, h.fake.bridge);
    expect(h.fake.calls).toEqual([]);
    await cancelFromTab({ isLoading: true, requestId: "r" }, h.fake.bridge);
    expect(h.fake.calls).toEqual(["cancel_http_request"]);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await cancelFromTab({ isLoading: true, requestId: "r" }, { ...h.fake.bridge, invoke: () => Promise.reject("gone") });
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });
});
