import { describe, expect, it } from "vitest";
import type { RunResult } from "@/features/sending";
import { request } from "@/features/variables/testing";
import type { CollectionNode, CookieRecord, FolderNode, HttpRequest } from "@/features/workspace";
import { buildRunList, type RunItem } from "./runList";
import { runFolder, type Pipeline, type RunOptions } from "./runFolder";
import { stepConsoleLines } from "./stepResult";

const req = (name: string, extra: Partial<HttpRequest> = {}): CollectionNode => ({
  id: name,
  type: "request",
  name,
  request: request({ name, url: `http://127.0.0.1/${name}`, ...extra }),
});
const folder = (name: string, children: CollectionNode[]): FolderNode => ({ id: name, type: "folder", name, children, isOpen: false });
const doc = (name: string): CollectionNode => ({ id: name, type: "doc", name, docContent: "" });

describe("the run list", () => {
  it("walks subfolders in place, depth first, skipping documents; the run folder's own name is in no path", () => {
    const tree = folder("Root", [req("a"), doc("d"), folder("Sub", [req("b"), folder("Deep", [req("c")]), req("e")]), req("f")]);
    expect(buildRunList(tree).map((item) => [item.name, item.path])).toEqual([
      ["a", ""],
      ["b", "Sub"],
      ["c", "Sub / Deep"],
      ["e", "Sub"],
      ["f", ""],
    ]);
  });

  it("is empty for a folder of documents and empty subfolders", () => {
    expect(buildRunList(folder("Root", [doc("d"), folder("Empty", []), folder("Docs", [doc("e")])]))).toEqual([]);
  });
});

/** A pipeline whose answers are scripted per request name; it records what each call was given. */
function fakePipeline(answer: (name: string, values: Record<string, string>, jar: readonly CookieRecord[]) => Partial<RunResult> & { status?: number; error?: string; setCookies?: { url: string; value: string }[] }) {
  const calls: { name: string; values: Record<string, string>; jar: readonly CookieRecord[] }[] = [];
  const pipeline: Pipeline = async (held, jar, values) => {
    calls.push({ name: held.name, values, jar });
    const a = answer(held.name, values, jar);
    return {
      response: {
        url: held.url,
        status: a.status ?? 200,
        statusText: "OK",
        time: 12,
        size: 0,
        headers: {},
        body: "",
        data: "",
        rawBody: "",
        isJson: false,
        setCookies: a.setCookies ?? [],
        ...(a.error ? { error: a.error } : {}),
      },
      testResults: a.testResults ?? [],
      scriptLogs: a.scriptLogs ?? [],
      variableChanges: a.variableChanges ?? values,
      unresolvedVariables: a.unresolvedVariables ?? [],
    };
  };
  return { pipeline, calls };
}

const items = (...names: string[]): RunItem[] => buildRunList(folder("F", names.map((n) => req(n))));
const failing = { testResults: [{ name: "ok", passed: false, error: "expected 1" }] };

function options(pipeline: Pipeline, extra: Partial<RunOptions> = {}): RunOptions {
  return { delayMs: 0, stopOnFailure: false, cookieJar: [], pipeline, resolveVariables: () => ({}), isStopRequested: () => false, ...extra };
}

describe("a run", () => {
  it("waits the delay between requests, never before the first", async () => {
    const events: string[] = [];
    const { pipeline } = fakePipeline((name) => (events.push(`run ${name}`), {}));
    await runFolder(items("a", "b", "c"), options(pipeline, { delayMs: 1000, wait: async (ms) => void events.push(`wait ${ms}`) }));
    expect(events).toEqual(["run a", "wait 1000", "run b", "wait 1000", "run c"]);
  });

  it.each<[string, string[], boolean, string[], boolean]>([
    ["off: every request runs", ["a", "b", "c"], false, ["a", "b", "c"], false],
    ["on: ends after the failing second", ["a", "b", "c"], true, ["a", "b"], true],
    ["on, the last one failing: not stopped", ["a", "c", "b"], true, ["a", "c", "b"], false],
  ])("stop on failure %s", async (_, names, stopOnFailure, ran, stopped) => {
    const { pipeline, calls } = fakePipeline((name) => (name === "b" ? failing : {}));
    const outcome = await runFolder(items(...names), options(pipeline, { stopOnFailure }));
    expect(calls.map((c) => c.name)).toEqual(ran);
    expect(outcome.stopped).toBe(stopped);
  });

  it("a stop while the third of five runs lets it finish and runs no more", async () => {
    let stop = false;
    const { pipeline, calls } = fakePipeline((name) => {
      if (name === "c") stop = true;
      return {};
    });
    const outcome = await runFolder(items("a", "b", "c", "d", "e"), options(pipeline, { isStopRequested: () => stop }));
    expect(calls.map((c) => c.name)).toEqual(["a", "b", "c"]);
    expect(outcome).toMatchObject({ stopped: true, steps: [{ name: "a" }, { name: "b" }, { name: "c" }] });
  });

  it("a stop during the last request (its request cancelled) counts as stopped", async () => {
    let stop = false;
    const { pipeline } = fakePipeline((name) => {
      if (name === "b") stop = true;
      return {};
    });
    const outcome = await runFolder(items("a", "b"), options(pipeline, { isStopRequested: () => stop }));
    expect(outcome).toMatchObject({ stopped: true, steps: [{ name: "a" }, { name: "b" }] });
  });

  it("looks at the stop flag before the delay: a stop during a delay ends the run without another request", async () => {
    let stop = false;
    const { pipeline, calls } = fakePipeline(() => ({}));
    const waits: number[] = [];
    const outcome = await runFolder(
      items("a", "b", "c"),
      options(pipeline, { delayMs: 50, isStopRequested: () => stop, wait: async (ms) => { waits.push(ms); stop = true; } }),
    );
    expect(calls.map((c) => c.name)).toEqual(["a", "b"]);
    expect(waits).toEqual([50]);
    expect(outcome.stopped).toBe(true);
  });

  it("carries variables: a change by an earlier request beats the scope, later changes override earlier", async () => {
    const { pipeline, calls } = fakePipeline((name, values) => {
      if (name === "a") return { variableChanges: { ...values, token: "t1", kept: "same" } };
      if (name === "b") return { variableChanges: { ...values, token: "t2" } };
      return {};
    });
    const outcome = await runFolder(items("a", "b", "c"), options(pipeline, { resolveVariables: () => ({ token: "scope", kept: "same" }) }));
    expect(calls.map((c) => c.values.token)).toEqual(["scope", "t1", "t2"]);
    expect(outcome.steps.map((s) => s.changes)).toEqual([{ token: "t1" }, { token: "t2" }, {}]);
    expect(outcome.variableChanges).toEqual({ token: "t2" });
  });

  it("sends a cookie set by the first response with the second request", async () => {
    const { pipeline, calls } = fakePipeline((name) =>
      name === "a" ? { setCookies: [{ url: "http://127.0.0.1/a", value: "sid=42; Path=/" }] } : {},
    );
    const outcome = await runFolder(items("a", "b"), options(pipeline, { makeId: () => "c1" }));
    expect(calls[0].jar).toEqual([]);
    expect(calls[1].jar).toMatchObject([{ name: "sid", value: "42", domain: "127.0.0.1" }]);
    expect(outcome.cookieJar).toHaveLength(1);
    expect(outcome.steps[0].setCookies).toHaveLength(1);
  });

  it("a pipeline that throws is a failed step with its text, and the run goes on", async () => {
    const pipeline: Pipeline = async (held) => {
      if (held.name === "a") throw new Error("worker crashed");
      return (await fakePipeline(() => ({})).pipeline(held, [], {}));
    };
    const completed: string[] = [];
    const outcome = await runFolder(items("a", "b"), options(pipeline, { onStepComplete: (step) => void completed.push(step.name) }));
    expect(outcome.steps[0]).toMatchObject({ failed: true, status: 0, error: "worker crashed" });
    expect(outcome.steps[1].failed).toBe(false);
    expect(completed).toEqual(["a", "b"]);
  });

  it("awaits each step's write-back before the next request starts", async () => {
    const order: string[] = [];
    const { pipeline } = fakePipeline((name) => (order.push(`run ${name}`), {}));
    await runFolder(items("a", "b"), options(pipeline, {
      onStepComplete: async (step) => {
        await new Promise((r) => setTimeout(r, 5));
        order.push(`written ${step.name}`);
      },
    }));
    expect(order).toEqual(["run a", "written a", "run b", "written b"]);
  });
});

describe("a step's result", () => {
  it.each<[string, Parameters<typeof fakePipeline>[0] extends (...a: never[]) => infer R ? R : never, boolean, Record<string, unknown>]>([
    ["a 404 with no failing test passes", { status: 404 }, false, { status: 404 }],
    ["an error response fails", { status: 0, error: "connection refused" }, true, { error: "connection refused" }],
    ["a failing test fails", failing, true, {}],
    [
      "a script error fails, its message without the prefix",
      { scriptLogs: [{ level: "log", message: "hi" }, { level: "error", message: "Script error: x is not defined" }] },
      true,
      { scriptError: "x is not defined" },
    ],
    ["an error line without the prefix is no script error", { scriptLogs: [{ level: "error", message: "boom" }] }, false, {}],
  ])("%s", async (_, answer, failed, fields) => {
    const { pipeline } = fakePipeline(() => answer);
    const { steps } = await runFolder(items("a"), options(pipeline));
    expect(steps[0]).toMatchObject({ failed, ...fields });
  });

  it("masks secret values in the logs, tests and errors it shows", async () => {
    const { pipeline } = fakePipeline(() => ({
      error: "bad token s3cret-long",
      scriptLogs: [{ level: "log", message: "token is s3cret-long" }],
      testResults: [{ name: "has s3cret-long", passed: false, error: "got s3cret-long" }],
    }));
    const { steps } = await runFolder(items("a"), options(pipeline, { secretValues: () => ["s3cret-long"] }));
    expect(JSON.stringify(steps[0])).not.toContain("s3cret-long");
    expect(stepConsoleLines(steps[0]).map((l) => l.message).join("\n")).not.toContain("s3cret-long");
  });

  it.each<[string, Parameters<typeof fakePipeline>[0] extends (...a: never[]) => infer R ? R : never, { level: string; message: string }[]]>([
    ["passed, no tests", {}, [{ level: "success", message: "[Runner] GET a → 200 (12ms)" }]],
    [
      "with logs and tests",
      { scriptLogs: [{ level: "warn", message: "w" }, { level: "error", message: "e" }], testResults: [{ name: "t", passed: true }, ...failing.testResults] },
      [
        { level: "info", message: "[Runner] [Script] w" },
        { level: "error", message: "[Runner] [Script] e" },
        { level: "error", message: "[Runner] GET a → 200 (12ms) · 1/2 tests" },
      ],
    ],
    ["not sent", { status: 0, error: "refused" }, [{ level: "error", message: "[Runner] GET a → ERR (12ms)" }]],
  ])("console lines: %s", async (_, answer, lines) => {
    const { pipeline } = fakePipeline(() => answer);
    const { steps } = await runFolder(items("a"), options(pipeline));
    expect(stepConsoleLines(steps[0])).toEqual(lines);
  });
});
