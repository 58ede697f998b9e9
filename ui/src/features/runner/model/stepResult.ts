// One request's outcome in a run, and the lines and figures the runner shows for it.
import type { RunResult, TestResult } from "@/features/sending";
import type { ScriptLogEntry } from "@/features/scripting";
import { maskSecrets, type VariableMap } from "@/features/variables";
import type { RunItem } from "./runList";

export interface StepResult {
  id: string;
  name: string;
  path: string;
  method: string;
  status: number;
  statusText: string;
  timeMs: number;
  error?: string;
  scriptError?: string;
  testResults: TestResult[];
  scriptLogs: Pick<ScriptLogEntry, "level" | "message">[];
  unresolvedVariables: string[];
  changes: VariableMap;
  setCookies: { url: string; value: string }[];
  url: string;
  failed: boolean;
}

const SCRIPT_ERROR_PREFIX = "Script error: ";

/** The variables whose value differs from the one the step started with, new names included. */
export function changedVariables(before: VariableMap, after: VariableMap): VariableMap {
  const changes: VariableMap = {};
  for (const [name, value] of Object.entries(after)) {
    if (!Object.prototype.hasOwnProperty.call(before, name) || before[name] !== value) changes[name] = value;
  }
  return changes;
}

export function buildStepResult(item: RunItem, result: RunResult, changes: VariableMap, secrets: readonly string[] = []): StepResult {
  const mask = (text: string) => maskSecrets(text, secrets);
  const { response } = result;
  const scriptLogs = result.scriptLogs.map((entry) => ({ level: entry.level, message: mask(entry.message) }));
  const scriptErrorLine = scriptLogs.find((entry) => entry.level === "error" && entry.message.startsWith(SCRIPT_ERROR_PREFIX));
  const testResults = result.testResults.map((test) => ({
    name: mask(test.name),
    passed: test.passed,
    ...(test.error !== undefined ? { error: mask(test.error) } : {}),
  }));
  const error = response.error ? mask(response.error) : undefined;
  const scriptError = scriptErrorLine?.message.slice(SCRIPT_ERROR_PREFIX.length);
  return {
    id: item.id,
    name: item.name,
    path: item.path,
    method: item.request.method,
    status: response.status,
    statusText: response.statusText,
    timeMs: response.time,
    ...(error !== undefined ? { error } : {}),
    ...(scriptError !== undefined ? { scriptError } : {}),
    testResults,
    scriptLogs,
    unresolvedVariables: result.unresolvedVariables,
    changes,
    setCookies: response.setCookies ?? [],
    url: response.url,
    failed: error !== undefined || scriptError !== undefined || testResults.some((test) => !test.passed),
  };
}

/** A step that threw before it had a result: failed, with the thrown text as its error. */
export function thrownStepResult(item: RunItem, message: string): StepResult {
  return {
    id: item.id,
    name: item.name,
    path: item.path,
    method: item.request.method,
    status: 0,
    statusText: "System Error",
    timeMs: 0,
    error: message,
    testResults: [],
    scriptLogs: [],
    unresolvedVariables: [],
    changes: {},
    setCookies: [],
    url: item.request.url,
    failed: true,
  };
}

export const passedTests = (step: Pick<StepResult, "testResults">) => step.testResults.filter((test) => test.passed).length;

/** The console lines of a completed step: its script logs, then one summary line. */
export interface ConsoleLine {
  level: "info" | "error" | "success";
  message: string;
}

export function stepConsoleLines(step: StepResult): ConsoleLine[] {
  const lines: ConsoleLine[] = step.scriptLogs.map((entry) => ({
    level: entry.level === "error" ? "error" : "info",
    message: `[Runner] [Script] ${entry.message}`,
  }));
  const status = step.status === 0 ? "ERR" : String(step.status);
  const tests = step.testResults.length > 0 ? ` · ${passedTests(step)}/${step.testResults.length} tests` : "";
  lines.push({
    level: step.failed ? "error" : "success",
    message: `[Runner] ${step.method} ${step.name} → ${status} (${step.timeMs}ms)${tests}`,
  });
  return lines;
}
