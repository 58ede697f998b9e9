// What the interface keeps of a response and of one run of a request.
import type { PostScriptResult, ScriptLogEntry, TestResult } from "@/features/scripting";
import type { VariableMap } from "@/features/variables";

/** The back end's answer to `execute_http_request`. */
export interface HttpResponse {
  status: number;
  statusText: string;
  time: number;
  size: number;
  headers: Record<string, string>;
  body: string;
  isJson: boolean;
  error?: string | null;
  setCookies?: { url: string; value: string }[];
}

export interface ResponseRecord extends HttpResponse {
  /** The URL the request was sent to, resolved and query-merged. */
  url: string;
  data: unknown;
  rawBody: string;
  [field: string]: unknown;
}

export interface RunResult {
  response: ResponseRecord;
  testResults: TestResult[];
  scriptLogs: ScriptLogEntry[];
  variableChanges: VariableMap;
  unresolvedVariables: string[];
}

export type { PostScriptResult, ScriptLogEntry, TestResult };
