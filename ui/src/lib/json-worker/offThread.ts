// JSON work of megabytes done in a worker, so the page keeps drawing and answering input while it
// runs: the page's thread only copies the text across and the result back.
import { pieces, type JsonJob, type JsonReply } from "./protocol";

/** Rejects with `NOT_JSON` when the text does not parse. */
export interface JsonOffThread {
  /** The value the text writes. */
  parse(text: string): Promise<unknown>;
  /** The value written again with two-space indentation. */
  pretty(text: string): Promise<string>;
}

export const NOT_JSON = "not JSON";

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
  /** Kept until the answer, so a worker that fails leaves the job to the page's thread. */
  text: string;
  kind: JsonJob["kind"];
  /** The pieces of the answer's text received so far. */
  answer: string[];
}

/** Does a job on the page's thread: the way when no worker can be had. */
function onThisThread(kind: JsonJob["kind"], text: string): unknown {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw NOT_JSON;
  }
  return kind === "parse" ? value : JSON.stringify(value, null, 2);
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

  const settleOnThisThread = (job: Job) => {
    try {
      job.resolve(onThisThread(job.kind, job.text));
    } catch (error) {
      job.reject(error);
    }
  };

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
      if ("piece" in reply) {
        job.answer.push(reply.piece);
        if (!reply.last) return;
      }
      jobs.delete(reply.id);
      if (jobs.size === 0) stop();
      if ("failed" in reply) job.reject(NOT_JSON);
      else job.resolve("piece" in reply ? job.answer.join("") : reply.value);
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
    const cut = pieces(job.text);
    for (const [index, piece] of cut.entries()) {
      if (index > 0) await new Promise((next) => setTimeout(next, 0));
      if (jobs.get(id) !== job || !worker) return;
      worker.postMessage({ id, kind: job.kind, piece, last: index === cut.length - 1 });
    }
  };

  const run = (kind: JsonJob["kind"], text: string) =>
    new Promise<unknown>((resolve, reject) => {
      const job: Job = { resolve, reject, text, kind, answer: [] };
      if (!start()) return settleOnThisThread(job);
      const id = nextId++;
      jobs.set(id, job);
      send(id, job).catch(() => {
        jobs.delete(id);
        settleOnThisThread(job);
      });
    });

  return {
    parse: (text) => run("parse", text),
    pretty: (text) => run("pretty", text) as Promise<string>,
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
