// Page side of the script sandbox: one fresh worker per run, stopped after its reply, its error
// or the time limit, whichever comes first.
import type { HttpRequest } from "@/features/workspace";
import type { VariableMap } from "@/features/variables";
import {
  checkReply,
  errorText,
  scriptViewOfRequest,
  type PostScriptResult,
  type PreScriptResult,
  type SandboxJob,
  type SandboxReply,
  type ScriptResponse,
} from "../model/protocol";

export const SCRIPT_TIME_LIMIT_MS = 5000;
export const SANDBOX_UNAVAILABLE = "Script sandbox unavailable; script was not run";

/** The part of a dedicated worker the runner uses. */
export interface SandboxWorker {
  postMessage(message: unknown): void;
  terminate(): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: { message?: string; preventDefault(): void }) => void) | null;
}

export interface SandboxOptions {
  /** Null when the web view offers no dedicated workers. */
  createWorker?: (() => SandboxWorker) | null;
  limitMs?: number;
}

function platformWorkerFactory(): (() => SandboxWorker) | null {
  if (typeof Worker === "undefined") return null;
  return () =>
    new Worker(new URL("./scriptSandbox.worker.ts", import.meta.url), { type: "module" }) as unknown as SandboxWorker;
}

export function runInSandbox(job: SandboxJob, options: SandboxOptions = {}): Promise<SandboxReply> {
  const createWorker = options.createWorker === undefined ? platformWorkerFactory() : options.createWorker;
  const limitMs = options.limitMs ?? SCRIPT_TIME_LIMIT_MS;
  if (!createWorker) return Promise.resolve({ ok: false, error: SANDBOX_UNAVAILABLE });
  let worker: SandboxWorker;
  try {
    worker = createWorker();
  } catch (error) {
    return Promise.resolve({ ok: false, error: `Script sandbox unavailable: ${errorText(error)}` });
  }
  return new Promise<SandboxReply>((resolve) => {
    let settled = false;
    const settle = (reply: SandboxReply) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      resolve(reply);
    };
    const timer = setTimeout(
      () => settle({ ok: false, error: `Script took longer than ${Math.round(limitMs / 1000)}s and was stopped` }),
      limitMs,
    );
    worker.onmessage = (event) => settle(checkReply(job.kind, event.data));
    worker.onerror = (event) => {
      event.preventDefault();
      settle({ ok: false, error: event.message || "Script sandbox crashed" });
    };
    try {
      worker.postMessage(job);
    } catch (error) {
      settle({ ok: false, error: errorText(error) });
    }
  });
}

const failureLog = (error: string) => [{ level: "error" as const, message: `Script error: ${error}` }];

export async function runPreRequestScript(
  script: string,
  request: HttpRequest,
  variables: VariableMap,
  options?: SandboxOptions,
): Promise<PreScriptResult> {
  const reply = await runInSandbox({ kind: "pre", script, request: scriptViewOfRequest(request), variables: { ...variables } }, options);
  if (!reply.ok) return { request, variables: { ...variables }, logs: failureLog(reply.error), error: reply.error };
  const result = reply.result as PreScriptResult;
  const merged: HttpRequest = {
    ...request,
    url: result.request.url,
    headers: result.request.headers,
    bodyContent: result.request.bodyContent,
  };
  const answer: PreScriptResult = { request: merged, variables: result.variables, logs: result.logs };
  if (result.error !== undefined) answer.error = result.error;
  return answer;
}

export async function runPostResponseScript(
  script: string,
  request: HttpRequest,
  response: ScriptResponse,
  variables: VariableMap,
  options?: SandboxOptions,
): Promise<PostScriptResult> {
  const job: SandboxJob = { kind: "post", script, request: scriptViewOfRequest(request), response, variables: { ...variables } };
  const reply = await runInSandbox(job, options);
  if (!reply.ok) return { variables: { ...variables }, testResults: [], logs: failureLog(reply.error), error: reply.error };
  return reply.result as PostScriptResult;
}
