// Runs one user script against a job, inside the worker. Scripts are compiled as the body of a
// sloppy-mode function of `pm` and `console`; nothing they schedule for later is awaited.
import { captureConsole } from "./consoleCapture";
import { mapFrom, postResponsePm, preRequestPm, storeFrom, type RequestDraft } from "./pm";
import {
  errorText,
  type PostScriptResult,
  type PreScriptResult,
  type SandboxJob,
  type ScriptLogEntry,
  type ScriptResponse,
  type TestResult,
} from "./protocol";

function callScript(script: string, pm: unknown, console: unknown): void {
  const body = new Function("pm", "console", script);
  body(pm, console);
}

function failure(logs: ScriptLogEntry[], error: unknown): string {
  const message = errorText(error);
  logs.push({ level: "error", message: `Script error: ${message}` });
  return message;
}

export function runPreScript(job: SandboxJob): PreScriptResult {
  const store = storeFrom(job.variables);
  const logs: ScriptLogEntry[] = [];
  const request = job.request;
  const draft: RequestDraft = {
    url: request.url,
    headers: (request.headers ?? []).map((row) => ({ ...row })),
    bodyContent: request.bodyContent,
  };
  try {
    callScript(job.script, preRequestPm(request, draft, store), captureConsole(logs));
  } catch (error) {
    const message = failure(logs, error);
    return { request, variables: mapFrom(store), logs, error: message };
  }
  return {
    request: { ...request, url: draft.url, headers: draft.headers, bodyContent: draft.bodyContent },
    variables: mapFrom(store),
    logs,
  };
}

export function runPostScript(job: SandboxJob): PostScriptResult {
  const store = storeFrom(job.variables);
  const logs: ScriptLogEntry[] = [];
  const testResults: TestResult[] = [];
  const response = (job.response ?? { status: 0, statusText: "", time: 0, headers: {}, isJson: false }) as ScriptResponse;
  try {
    callScript(job.script, postResponsePm(job.request, response, store, testResults), captureConsole(logs));
  } catch (error) {
    const message = failure(logs, error);
    return { variables: mapFrom(store), testResults, logs, error: message };
  }
  return { variables: mapFrom(store), testResults, logs };
}

export function runJob(job: SandboxJob): PreScriptResult | PostScriptResult {
  return job.kind === "pre" ? runPreScript(job) : runPostScript(job);
}
