import { afterEach, describe, expect, it, vi } from "vitest";
import { request, row } from "@/features/variables/testing";
import { INVALID_REPLY } from "../model/protocol";
import { runJob } from "../model/runScript";
import { SANDBOX_UNAVAILABLE, runInSandbox, runPostResponseScript, runPreRequestScript, type SandboxWorker } from "./sandbox";

type Behaviour = (worker: FakeWorker, job: unknown) => void;

class FakeWorker implements SandboxWorker {
  onmessage: SandboxWorker["onmessage"] = null;
  onerror: SandboxWorker["onerror"] = null;
  terminated = false;
  defaultPrevented = false;
  constructor(private readonly behaviour: Behaviour) {}
  postMessage(job: unknown) {
    const copy = structuredClone(job);
    setTimeout(() => this.behaviour(this, copy), 0);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    this.onmessage?.({ data });
  }
  fail(message?: string) {
    this.onerror?.({ message, preventDefault: () => void (this.defaultPrevented = true) });
  }
}

function fakeFactory(behaviour: Behaviour) {
  const made: FakeWorker[] = [];
  return { made, createWorker: () => made[made.push(new FakeWorker(behaviour)) - 1] };
}

// Runs the job as the real worker would, in-process.
const inProcess: Behaviour = (worker, job) => worker.reply({ ok: true, result: runJob(job as never) });

const held = request({ url: "https://api.test/a", headers: [row("A", "1")], auth: { type: "basic", basicUsername: "u", basicPassword: "p" } });

afterEach(() => vi.useRealTimers());

describe("runInSandbox", () => {
  it("answers the worker's reply and stops the worker", async () => {
    const factory = fakeFactory(inProcess);
    const reply = await runInSandbox({ kind: "post", script: "pm.test('t', () => {})", request: held, variables: {} }, factory);
    expect(reply).toMatchObject({ ok: true, result: { testResults: [{ name: "t", passed: true }] } });
    expect(factory.made[0].terminated).toBe(true);
  });

  it("stops a worker that does not answer within the limit", async () => {
    vi.useFakeTimers();
    const factory = fakeFactory(() => {});
    const pending = runInSandbox({ kind: "pre", script: "while(true){}", request: held, variables: {} }, factory);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await pending).toEqual({ ok: false, error: "Script took longer than 5s and was stopped" });
    expect(factory.made[0].terminated).toBe(true);
  });

  it.each<[string, Behaviour, string]>([
    ["an error event with a message", (w) => w.fail("Uncaught ReferenceError: x"), "Uncaught ReferenceError: x"],
    ["an error event without one", (w) => w.fail(), "Script sandbox crashed"],
    ["a reply that is not an object", (w) => w.reply("ok"), INVALID_REPLY],
    ["a result with a number as url", (w) => w.reply({ ok: true, result: { request: { url: 5, headers: [], bodyContent: "" }, variables: {}, logs: [] } }), INVALID_REPLY],
    ["a header row that is no object", (w) => w.reply({ ok: true, result: { request: { url: "", headers: [5], bodyContent: "" }, variables: {}, logs: [] } }), INVALID_REPLY],
    ["headers that are no list", (w) => w.reply({ ok: true, result: { request: { url: "", headers: "a: 1", bodyContent: "" }, variables: {}, logs: [] } }), INVALID_REPLY],
    ["variables that are no text", (w) => w.reply({ ok: true, result: { request: { url: "", headers: [], bodyContent: "" }, variables: { a: 1 }, logs: [] } }), INVALID_REPLY],
    ["a log of an unknown level", (w) => w.reply({ ok: true, result: { request: { url: "", headers: [], bodyContent: "" }, variables: {}, logs: [{ level: "x", message: "" }] } }), INVALID_REPLY],
    ["a failure reply", (w) => w.reply({ ok: false, error: "Script sandbox lockdown incomplete: fetch" }), "Script sandbox lockdown incomplete: fetch"],
  ])("treats %s as a failed run", async (_name, behaviour, error) => {
    const factory = fakeFactory(behaviour);
    expect(await runInSandbox({ kind: "pre", script: "", request: held, variables: {} }, factory)).toEqual({ ok: false, error });
    expect(factory.made[0].terminated).toBe(true);
  });

  it("suppresses the error event's default reporting", async () => {
    const factory = fakeFactory((w) => w.fail("x"));
    await runInSandbox({ kind: "pre", script: "", request: held, variables: {} }, factory);
    expect(factory.made[0].defaultPrevented).toBe(true);
  });

  it("reports a web view without workers and a worker that cannot be made", async () => {
    const job = { kind: "pre", script: "", request: held, variables: {} };
    expect(await runInSandbox(job, { createWorker: null })).toEqual({ ok: false, error: SANDBOX_UNAVAILABLE });
    const throwing = () => {
      throw new Error("blocked by policy");
    };
    expect(await runInSandbox(job, { createWorker: throwing })).toEqual({ ok: false, error: "Script sandbox unavailable: blocked by policy" });
  });
});

describe("runners", () => {
  it("the pre-request runner takes only url, headers and body from the script, never credentials", async () => {
    let seen: any;
    const factory = fakeFactory((w, job) => {
      seen = job;
      inProcess(w, job);
    });
    const result = await runPreRequestScript("pm.request.url = 'https://{{h}}/'; pm.variables.set('h', 'x.test')", held, { a: "1" }, factory);
    expect(seen.request.auth).toEqual({ type: "basic" });
    expect(result.request).toEqual({ ...held, url: "https://{{h}}/" });
    expect(result.variables).toEqual({ a: "1", h: "x.test" });
  });

  it("a failed run answers the page's request and variables unchanged with one error entry", async () => {
    const variables = { a: "1" };
    const failed = await runPreRequestScript("x", held, variables, { createWorker: null });
    expect(failed).toEqual({ request: held, variables, logs: [{ level: "error", message: `Script error: ${SANDBOX_UNAVAILABLE}` }], error: SANDBOX_UNAVAILABLE });
    const post = await runPostResponseScript("x", held, { status: 200, statusText: "OK", time: 1, headers: {}, isJson: false }, variables, { createWorker: null });
    expect(post).toEqual({ variables, testResults: [], logs: failed.logs, error: SANDBOX_UNAVAILABLE });
  });
});

describe("header keys and values a pre-request script passes", () => {
  // As the real worker's reply arrives: a structured copy.
  const cloned: Behaviour = (worker, job) => worker.reply(structuredClone({ ok: true, result: runJob(job as never) }));
  const run = (line: string) => runPreRequestScript(`${line}; pm.variables.set('ran', 'yes'); console.log('done')`, held, {}, fakeFactory(cloned));

  it.each([
    ["a number", "pm.request.headers.add({ key: 'X-N', value: 5 })", ["X-N", "5"]],
    ["a time", "pm.request.headers.add({ key: 'X-N', value: new Date(7).getTime() })", ["X-N", "7"]],
    ["an undefined variable", "pm.request.headers.add({ key: 'X-N', value: pm.variables.get('missing') })", ["X-N", ""]],
    ["null", "pm.request.headers.add({ key: 'X-N', value: null })", ["X-N", ""]],
    ["a boolean", "pm.request.headers.add({ key: 'X-N', value: true })", ["X-N", "true"]],
    ["no key", "pm.request.headers.add({ value: 'v' })", ["", "v"]],
    ["a number upserted into a row", "pm.request.headers.upsert({ key: 'a', value: 2 })", ["A", "2"]],
  ])("%s reaches the request as text, keeping the script's logs and variables", async (_name, line, [key, value]) => {
    const result = await run(line);
    expect(result.error).toBeUndefined();
    expect(result.request.headers.at(-1)).toMatchObject({ key, value });
    expect(result.variables).toEqual({ ran: "yes" });
    expect(result.logs).toEqual([{ level: "log", message: "done" }]);
  });
});
