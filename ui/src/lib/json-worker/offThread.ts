// JSON work of megabytes done in a worker, so the page keeps drawing and answering input while it
// runs: the page's thread only copies the text across (or not even that, for a text the worker
// fetches) and the result back.
import { longTextReceiver } from "./longTexts";
import { fetchedFrame } from "./laidOutFrame";
import { prettyHead } from "./prettyHead";
import { pieces, type JsonJob, type JsonReply } from "./protocol";

/** Rejects with `NOT_JSON` when the text does not parse. */
export interface JsonOffThread {
  /** The value the text writes. */
  parse(text: string): Promise<unknown>;
  /** The value written again with two-space indentation. */
  pretty(text: string): Promise<string>;
  /**
   * The first `upTo` characters of that, and the whole one's length. Once `signal` aborts, the
   * job is dropped (rejecting with `ABANDONED`), and a worker left with nothing to do is ended.
   */
  prettyHead(text: string, upTo: number, signal?: AbortSignal): Promise<PrettyHead>;
  /** The value the text at `address` (of the page's own origin) writes; rejects also when it cannot be fetched. */
  parseAt(address: string): Promise<unknown>;
}

export interface PrettyHead {
  head: string;
  length: number;
}

export const NOT_JSON = "not JSON";
export const ABANDONED = "abandoned";

/** The part of a dedicated worker used here. */
export interface JsonWorker {
  postMessage(job: JsonJob): void;
  terminate(): void;
  onmessage: ((event: { data: JsonReply }) => void) | null;
  onerror: ((event: { preventDefault(): void }) => void) | null;
}

interface Job {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
  /** The text, or the address of a fetch: kept until the answer, so a worker that fails leaves the job to the page's thread. */
  text: string;
  kind: JsonJob["kind"];
  /** Of a re-indented text, the characters wanted. */
  upTo: number;
  /** The pieces of the answer's text received so far. */
  answer: string[];
  /** The long texts of a parsed value, received ahead of it. */
  longTexts: ReturnType<typeof longTextReceiver>;
}

/** Does a job on the page's thread: the way when no worker can be had. */
async function onThisThread({ kind, text: input, upTo }: Job): Promise<unknown> {
  let value: unknown;
  try {
    value = kind === "fetch" ? await fetchedFrame(input) : JSON.parse(input);
  } catch {
    throw NOT_JSON;
  }
  return kind === "pretty" ? prettyHead(value, upTo) : value;
}

/**
 * Jobs through one worker, made when needed and ended as soon as it has nothing left to do: a
 * worker that parsed a body of megabytes would otherwise keep that memory until it next collects.
 * If it cannot be made or fails, jobs run on this thread.
 */
export function jsonOffThread(makeWorker: () => JsonWorker | null): JsonOffThread {
  let worker: JsonWorker | null = null;
  let unavailable = false;
  let nextId = 1;
  const jobs = new Map<number, Job>();

  const settleOnThisThread = (job: Job) => void onThisThread(job).then(job.resolve, job.reject);

  const stop = () => {
    worker?.terminate();
    worker = null;
  };

  const start = (): JsonWorker | null => {
    if (worker || unavailable) return worker;
    try {
      worker = makeWorker();
    } catch {
      worker = null;
    }
    if (!worker) {
      unavailable = true;
      return null;
    }
    worker.onmessage = ({ data: reply }) => {
      const job = jobs.get(reply.id);
      if (!job) return;
      if ("longText" in reply) return job.longTexts.piece(reply.longText, reply.last);
      if ("piece" in reply) {
        job.answer.push(reply.piece);
        if (!reply.last) return;
      }
      jobs.delete(reply.id);
      if (jobs.size === 0) stop();
      if ("failed" in reply) job.reject(NOT_JSON);
      else if ("piece" in reply) job.resolve({ head: job.answer.join(""), length: reply.length ?? 0 } satisfies PrettyHead);
      else job.resolve(job.longTexts.putBack(reply.value));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      stop();
      unavailable = true;
      const stranded = [...jobs.values()];
      jobs.clear();
      stranded.forEach(settleOnThisThread);
    };
    return worker;
  };

  // Each piece goes in a task of its own.
  const send = async (id: number, job: Job) => {
    if (job.kind === "fetch") return worker!.postMessage({ id, kind: "fetch", address: job.text });
    const cut = pieces(job.text);
    for (const [index, piece] of cut.entries()) {
      if (index > 0) await new Promise((next) => setTimeout(next, 0));
      if (jobs.get(id) !== job || !worker) return;
      const last = index === cut.length - 1;
      worker.postMessage(job.kind === "pretty" ? { id, kind: "pretty", piece, last, upTo: job.upTo } : { id, kind: "parse", piece, last });
    }
  };

  const run = (kind: JsonJob["kind"], text: string, { upTo = Infinity, signal }: { upTo?: number; signal?: AbortSignal } = {}) =>
    new Promise<unknown>((resolve, reject) => {
      if (signal?.aborted) return reject(ABANDONED);
      const job: Job = { resolve, reject, text, kind, upTo, answer: [], longTexts: longTextReceiver() };
      if (!start()) return settleOnThisThread(job);
      const id = nextId++;
      jobs.set(id, job);
      signal?.addEventListener("abort", () => {
        if (jobs.get(id) !== job) return;
        jobs.delete(id);
        if (jobs.size === 0) stop();
        reject(ABANDONED);
      });
      send(id, job).catch(() => {
        jobs.delete(id);
        settleOnThisThread(job);
      });
    });

  return {
    parse: (text) => run("parse", text),
    pretty: (text) => (run("pretty", text) as Promise<PrettyHead>).then(({ head }) => head),
    prettyHead: (text, upTo, signal) => run("pretty", text, { upTo, signal }) as Promise<PrettyHead>,
    parseAt: (address) => run("fetch", address),
  };
}

function pageWorker(): JsonWorker | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("./json.worker.ts", import.meta.url), { type: "module" }) as unknown as JsonWorker;
}

let shared: JsonOffThread | null = null;

/** The page's JSON worker. */
export function pageJsonWorker(): JsonOffThread {
  shared ??= jsonOffThread(pageWorker);
  return shared;
}
