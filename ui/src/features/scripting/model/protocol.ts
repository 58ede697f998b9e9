// The records that pass between the page and the script worker, and the check of the worker's reply.
import type { HttpRequest } from "@/features/workspace";
import type { VariableMap } from "@/features/variables";

export type LogLevel = "log" | "warn" | "error";

export interface ScriptLogEntry {
  level: LogLevel;
  message: string;
}

export interface TestResult {
  name: string;
  passed: boolean;
  error?: string;
}

/** What a script sees of a request: no credentials, no form fields, no certificate. */
export type ScriptRequest = Omit<HttpRequest, "certificate">;

/** The response fields the post-response API reads. */
export interface ScriptResponse {
  status: number;
  statusText: string;
  time: number;
  headers: Record<string, string>;
  isJson: boolean;
  data?: unknown;
  rawBody?: string;
  body?: string;
  [field: string]: unknown;
}

export interface SandboxJob {
  kind: "pre" | "post" | string;
  script: string;
  request: ScriptRequest;
  response?: ScriptResponse;
  variables: VariableMap;
}

export interface PreScriptResult {
  request: ScriptRequest;
  variables: VariableMap;
  logs: ScriptLogEntry[];
  error?: string;
}

export interface PostScriptResult {
  variables: VariableMap;
  testResults: TestResult[];
  logs: ScriptLogEntry[];
  error?: string;
}

export type SandboxReply = { ok: true; result: PreScriptResult | PostScriptResult } | { ok: false; error: string };

export const INVALID_REPLY = "Script sandbox gave a reply of the wrong shape";

export function scriptViewOfRequest(request: HttpRequest): ScriptRequest {
  const { certificate: _certificate, ...rest } = request;
  return { ...rest, auth: { type: request.auth?.type ?? "none" }, bodyParams: [] };
}

/** The text of a thrown value: its message, else its text form. */
export function errorText(error: unknown): string {
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string")
    return (error as { message: string }).message;
  try {
    return String(error);
  } catch {
    return "Unknown error";
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === "string";
const optionalText = (v: unknown) => v === undefined || isText(v);

function isVariableMap(v: unknown): v is VariableMap {
  return isObject(v) && Object.values(v).every(isText);
}

function isLogList(v: unknown): v is ScriptLogEntry[] {
  return (
    Array.isArray(v) &&
    v.every((e) => isObject(e) && (e.level === "log" || e.level === "warn" || e.level === "error") && isText(e.message))
  );
}

// A script stores a header's key and value as passed (a number, a date, undefined...); the rows
// the request is built from hold text, so they are turned into text once the script is done.
function isHeaderRows(v: unknown): v is Record<string, unknown>[] {
  return Array.isArray(v) && v.every(isObject);
}

function headerText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined || value === null) return "";
  try {
    return String(value);
  } catch {
    return "";
  }
}

function withTextHeaders(result: PreScriptResult): PreScriptResult {
  const headers = result.request.headers.map((row) => ({ ...row, key: headerText(row.key), value: headerText(row.value) }));
  return { ...result, request: { ...result.request, headers } };
}

function isPreResult(v: unknown): v is PreScriptResult {
  return (
    isObject(v) &&
    isObject(v.request) &&
    isText(v.request.url) &&
    isText(v.request.bodyContent) &&
    isHeaderRows(v.request.headers) &&
    isVariableMap(v.variables) &&
    isLogList(v.logs) &&
    optionalText(v.error)
  );
}

function isPostResult(v: unknown): v is PostScriptResult {
  return (
    isObject(v) &&
    isVariableMap(v.variables) &&
    isLogList(v.logs) &&
    Array.isArray(v.testResults) &&
    v.testResults.every((t) => isObject(t) && isText(t.name) && typeof t.passed === "boolean" && optionalText(t.error)) &&
    optionalText(v.error)
  );
}

/** Anything the worker posts that is not a well-formed reply for the job's kind is a failed run. */
export function checkReply(kind: SandboxJob["kind"], data: unknown): SandboxReply {
  if (!isObject(data)) return { ok: false, error: INVALID_REPLY };
  if (data.ok === false && isText(data.error)) return { ok: false, error: data.error };
  if (data.ok !== true) return { ok: false, error: INVALID_REPLY };
  if (kind === "pre") return isPreResult(data.result) ? { ok: true, result: withTextHeaders(data.result) } : { ok: false, error: INVALID_REPLY };
  return isPostResult(data.result) ? { ok: true, result: data.result } : { ok: false, error: INVALID_REPLY };
}
