// The figures the runner dialog shows above and in its rows.
import { passedTests, type StepResult } from "./stepResult";

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

/** The delay field's entry: never below 0, 0 when not a number. */
export function delayFrom(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== "" ? Math.max(0, value) : 0;
}

export interface RunSummary {
  completed: number;
  testsPassed: number;
  testsTotal: number;
  failed: number;
}

export function summarize(steps: readonly (StepResult | undefined)[]): RunSummary {
  const done = steps.filter((step): step is StepResult => step !== undefined);
  return {
    completed: done.length,
    testsPassed: done.reduce((sum, step) => sum + passedTests(step), 0),
    testsTotal: done.reduce((sum, step) => sum + step.testResults.length, 0),
    failed: done.filter((step) => step.failed).length,
  };
}

export type StatusTone = "error" | "warning" | "ok";

export function statusTone(step: Pick<StepResult, "status" | "error">): StatusTone {
  if (step.error || step.status === 0) return "error";
  return step.status >= 400 ? "warning" : "ok";
}

export const statusText = (step: Pick<StepResult, "status">) => (step.status === 0 ? "ERR" : String(step.status));

export const variableList = (names: readonly string[]) => names.map((name) => `{{${name}}}`).join(", ");
