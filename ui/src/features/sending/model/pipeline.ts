// Send and run: the pre-request script, preparation, `execute_http_request`, the post-response script.
import { runPostResponseScript, runPreRequestScript, type SandboxOptions, errorText, type ScriptLogEntry, type TestResult } from "@/features/scripting";
import { prepareRequest, resolveRequest, unresolvedVariables, type VariableMap } from "@/features/variables";
import type { CookieRecord, HttpRequest } from "@/features/workspace";
import { executeHttpRequest, pageBridge, type RequestBridge } from "../api/bridgeCalls";
import { withPickedFiles } from "./pickedFiles";
import type { HttpResponse, ResponseRecord, RunResult } from "./records";

export type Track = (name: string, properties: Record<string, unknown>) => void;

export interface PipelineDeps {
  bridge?: RequestBridge;
  /** Usage events; the workbench wires the real queue. */
  track?: Track;
  sandbox?: SandboxOptions;
  now?: () => number;
}

export const BACK_END_UNREACHABLE = "Communication with the back end failed.";

/** Bodies longer than this (characters) are large: worked on away from the page's thread, or not at all. */
export const LARGE_BODY_CHARS = 1 << 20;

export const isLargeBody = (response: { rawBody?: string; body?: string }) => (response.rawBody ?? response.body ?? "").length > LARGE_BODY_CHARS;

function bodyData(response: HttpResponse): unknown {
  const body = response.body ?? "";
  if (!response.isJson || body === "") return body;
  try {
    return JSON.parse(body);
  } catch {
    return body;
  }
}

/**
 * The record of an answer. The `data` of a large body is parsed only when read, and not kept:
 * nothing the screens show needs it, and parsed it would hold the page and many times the body's
 * memory.
 */
export function responseRecord(response: HttpResponse, url: string): ResponseRecord {
  const body = response.body ?? "";
  const record = { ...response, body, url, rawBody: body } as ResponseRecord;
  if (!isLargeBody(record)) record.data = bodyData(response);
  else Object.defineProperty(record, "data", parsedWhenRead);
  return record;
}

/**
 * One getter for every large record, reading the record it is asked on: the engine keeps an
 * accessor in the shape records share, so a getter closing over its answer would keep that
 * answer's body alive after its record has gone.
 */
const parsedWhenRead: PropertyDescriptor = {
  get(this: ResponseRecord) {
    return bodyData(this);
  },
  enumerable: false,
};

export function systemErrorRecord(url: string, rejection: unknown): ResponseRecord {
  const error =
    typeof rejection === "string"
      ? rejection
      : rejection instanceof Error || (typeof rejection === "object" && rejection !== null && "message" in rejection)
        ? errorText(rejection)
        : BACK_END_UNREACHABLE;
  return {
    url,
    status: 0,
    statusText: "System Error",
    time: 0,
    size: 0,
    headers: {},
    body: "",
    data: null,
    rawBody: "",
    isJson: false,
    setCookies: [],
    error,
  };
}

/** The back end's form of a request that could not be made. */
export function errorResponse(error: string): HttpResponse {
  return { status: 0, statusText: "Error", time: 0, size: 0, headers: {}, body: "", isJson: false, error, setCookies: [] };
}

/** Prepares and sends; never fails: a rejected call becomes the "System Error" record. */
export async function sendRequest(
  request: HttpRequest,
  jar: readonly CookieRecord[],
  values: VariableMap,
  deps: PipelineDeps = {},
): Promise<ResponseRecord> {
  const bridge = deps.bridge ?? pageBridge;
  const track = deps.track ?? (() => {});
  const prepared = prepareRequest(request, jar, values, (deps.now ?? Date.now)());
  let withFiles: HttpRequest;
  try {
    withFiles = await withPickedFiles(prepared);
  } catch (error) {
    return responseRecord(errorResponse(errorText(error)), prepared.url);
  }
  try {
    const response = await executeHttpRequest(bridge, withFiles);
    track("request_executed", {
      method: request.method,
      bodyType: request.bodyType,
      statusClass: `${Math.floor(response.status / 100)}xx`,
    });
    return responseRecord(response, prepared.url);
  } catch (rejection) {
    track("request_executed", { method: request.method, bodyType: request.bodyType, statusClass: "error" });
    return systemErrorRecord(request.url, rejection);
  }
}

const isBlank = (script: string | undefined) => !script || script.trim() === "";

export async function runRequest(
  requestAsHeld: HttpRequest,
  jar: readonly CookieRecord[],
  values: VariableMap,
  deps: PipelineDeps = {},
): Promise<RunResult> {
  const scriptLogs: ScriptLogEntry[] = [];
  const testResults: TestResult[] = [];
  let variables: VariableMap = { ...values };
  let request = requestAsHeld;

  if (!isBlank(request.preRequestScript)) {
    const pre = await runPreRequestScript(request.preRequestScript!, request, variables, deps.sandbox);
    request = pre.request;
    variables = pre.variables;
    scriptLogs.push(...pre.logs);
  }

  const resolved = resolveRequest(request, variables);
  const unresolved = unresolvedVariables(resolved);
  const response = await sendRequest(request, jar, variables, deps);

  if (!isBlank(request.postRequestScript)) {
    const sent = { ...resolved, url: response.url || resolved.url };
    const post = await runPostResponseScript(request.postRequestScript!, sent, response, variables, deps.sandbox);
    variables = post.variables;
    scriptLogs.push(...post.logs);
    testResults.push(...post.testResults);
  }

  return { response, testResults, scriptLogs, variableChanges: variables, unresolvedVariables: unresolved };
}
