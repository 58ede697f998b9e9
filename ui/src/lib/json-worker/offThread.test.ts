import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { describe, expect, it, vi } from "vitest";
import { takeOutLongTexts } from "./longTexts";
import { ABANDONED, jsonOffThread, NOT_JSON, type JsonWorker } from "./offThread";
import { PIECE_CHARS, type JsonJob, type JsonReply } from "./protocol";

/** A worker stand-in that answers when the test says so, or fails. */
class FakeWorker implements JsonWorker {
  jobs: JsonJob[] = [];
  terminated = false;
  onmessage: ((event: { data: JsonReply }) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  postMessage(job: JsonJob) {
    this.jobs.push(job);
  }
  terminate() {
    this.terminated = true;
  }
  /** The pieces of texts received, in order. */
  get pieceJobs() {
    return this.jobs.filter((job) => job.kind !== "fetch");
  }

  /** Answers the job of the nth whole text received, a re-indented text in two pieces. */
  answer(index: number) {
    const { id, kind } = this.pieceJobs.filter((job) => job.last)[index];
    const text = this.pieceJobs.filter((job) => job.id === id).map((job) => job.piece).join("");
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch {
      return this.onmessage?.({ data: { id, failed: true } });
    }
    if (kind === "parse") return this.onmessage?.({ data: { id, value } });
    const pretty = JSON.stringify(value, null, 2);
    this.onmessage?.({ data: { id, piece: pretty.slice(0, 3), last: false } });
    this.onmessage?.({ data: { id, piece: pretty.slice(3), last: true, length: pretty.length } });
  }
  fail() {
    this.onerror?.({ preventDefault() {} });
  }
}

describe("JSON work off the page's thread", () => {
  it("answers each job by its id and ends the worker once nothing is left", async () => {
    const workers: FakeWorker[] = [];
    const json = jsonOffThread(() => {
      workers.push(new FakeWorker());
      return workers.at(-1)!;
    });
    const parsed = json.parse('{"a":[1,2]}');
    const pretty = json.pretty('{"b":true}');
    const failed = json.parse("{nope");
    await vi.waitFor(() => expect(workers[0]?.jobs).toHaveLength(3));
    expect(workers).toHaveLength(1);
    const [worker] = workers;
    worker.answer(1);
    worker.answer(2);
    expect(worker.terminated).toBe(false);
    worker.answer(0);
    await expect(parsed).resolves.toEqual({ a: [1, 2] });
    await expect(pretty).resolves.toBe('{\n  "b": true\n}');
    await expect(failed).rejects.toBe(NOT_JSON);
    // Ended when idle, so what it parsed is given back; the next job gets a fresh one.
    expect(worker.terminated).toBe(true);
    void json.parse("1");
    expect(workers).toHaveLength(2);
  });

  it("does the jobs of a failed worker, and every later one, on this thread", async () => {
    const worker = new FakeWorker();
    let made = 0;
    const json = jsonOffThread(() => {
      made++;
      return worker;
    });
    const stranded = json.pretty("[1]");
    worker.fail();
    await expect(stranded).resolves.toBe("[\n  1\n]");
    await expect(json.parse('"later"')).resolves.toBe("later");
    await expect(json.parse("}")).rejects.toBe(NOT_JSON);
    expect(made).toBe(1);
  });

  it("sends a long text in pieces, each in a task of its own", async () => {
    const worker = new FakeWorker();
    const json = jsonOffThread(() => worker);
    const text = JSON.stringify("z".repeat(2 * PIECE_CHARS));
    const parsed = json.parse(text);
    expect(worker.jobs).toHaveLength(1);
    await vi.waitFor(() => expect(worker.pieceJobs.map((job) => job.last)).toEqual([false, false, true]));
    expect(worker.pieceJobs.map((job) => job.piece).join("")).toBe(text);
    worker.answer(0);
    await expect(parsed).resolves.toHaveLength(2 * PIECE_CHARS);
  });

  it("drops an abandoned job, ending a worker left with nothing else, and answers the others", async () => {
    const workers: FakeWorker[] = [];
    const json = jsonOffThread(() => {
      workers.push(new FakeWorker());
      return workers.at(-1)!;
    });
    const first = new AbortController();
    const abandoned = json.prettyHead('{"a":1}', 10, first.signal);
    const kept = json.parse("[2]");
    first.abort();
    await expect(abandoned).rejects.toBe(ABANDONED);
    expect(workers[0].terminated).toBe(false);
    workers[0].answer(1);
    await expect(kept).resolves.toEqual([2]);
    expect(workers[0].terminated).toBe(true);

    const second = new AbortController();
    const alone = json.prettyHead('{"b":2}', 10, second.signal);
    second.abort();
    await expect(alone).rejects.toBe(ABANDONED);
    expect(workers[1].terminated).toBe(true);
    // An answer that still comes is for no one; one asked for already abandoned never starts.
    workers[1].answer(0);
    await expect(json.prettyHead("[]", 10, second.signal)).rejects.toBe(ABANDONED);
    expect(workers).toHaveLength(2);
  });

  it("hands a text to fetch to the worker by its address alone", async () => {
    const worker = new FakeWorker();
    const json = jsonOffThread(() => worker);
    const parsed = json.parseAt("quorvelin://app/__frames/abc");
    expect(worker.jobs).toEqual([{ id: 1, kind: "fetch", address: "quorvelin://app/__frames/abc" }]);
    worker.onmessage?.({ data: { id: 1, value: { ok: 1 } } });
    await expect(parsed).resolves.toEqual({ ok: 1 });
    // A value's long texts come ahead of it in pieces, and only with it are they the answer's.
    const large = json.parseAt("quorvelin://app/__frames/large");
    const body = "ü".repeat(PIECE_CHARS + 1);
    const marked = takeOutLongTexts({ id: 9, ok: { body } }, (longText, last) => worker.onmessage?.({ data: { id: 2, longText, last } }));
    worker.onmessage?.({ data: { id: 2, value: marked } });
    await expect(large).resolves.toEqual({ id: 9, ok: { body } });
    const failed = json.parseAt("quorvelin://app/__frames/gone");
    worker.onmessage?.({ data: { id: 3, failed: true } });
    await expect(failed).rejects.toBe(NOT_JSON);
  });

  it("works on this thread when no worker can be made", async () => {
    const json = jsonOffThread(() => {
      throw new Error("no workers here");
    });
    await expect(json.pretty('{"x":null}')).resolves.toBe('{\n  "x": null\n}');
    await expect(json.prettyHead('{"x":null}', 4)).resolves.toEqual({ head: '{\n  ', length: 15 });
    // One address with a frame, one whose text does not parse, and one that is not there.
    const server = createServer((request, response) => {
      // Laid out as the window serves a long frame: a text, the rest with its mark, the sizes.
      const [text, rest] = ["ünï✓😀".repeat(10), '{"y":{"\\u0000longText":0},"z":1}'];
      if (request.url === "/frame") return response.end(`${text}${rest}\n[${Buffer.byteLength(rest)},${Buffer.byteLength(text)}]`);
      if (request.url === "/broken") return response.end("{nope");
      response.writeHead(404).end();
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    try {
      await expect(json.parseAt(`${base}/frame`)).resolves.toEqual({ y: "ünï✓😀".repeat(10), z: 1 });
      await expect(json.parseAt(`${base}/broken`)).rejects.toBe(NOT_JSON);
      await expect(json.parseAt(`${base}/gone`)).rejects.toBe(NOT_JSON);
    } finally {
      server.close();
    }
  });
});
