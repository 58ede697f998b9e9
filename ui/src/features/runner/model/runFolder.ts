// Plays a run list one request at a time: the delay between requests, the stop flag looked at
// before each request, stop-on-failure, the variables and cookies carried from one step to the next.
import { mergeSetCookies } from "@/features/cookies";
import { errorText } from "@/features/scripting";
import type { RunResult } from "@/features/sending";
import type { VariableMap } from "@/features/variables";
import type { CookieRecord, HttpRequest } from "@/features/workspace";
import type { RunItem } from "./runList";
import { buildStepResult, changedVariables, thrownStepResult, type StepResult } from "./stepResult";

export type Pipeline = (request: HttpRequest, jar: readonly CookieRecord[], values: VariableMap) => Promise<RunResult>;

export interface RunOptions {
  delayMs: number;
  stopOnFailure: boolean;
  cookieJar: readonly CookieRecord[];
  pipeline: Pipeline;
  /** The variables in scope for a request node. */
  resolveVariables(nodeId: string): VariableMap;
  /** The secret values in scope for a node, masked in what a step shows. */
  secretValues?(nodeId: string): string[];
  isStopRequested(): boolean;
  onStepStart?(index: number): void;
  /** Called once per step, awaited before the next one starts. */
  onStepComplete?(step: StepResult, index: number): void | Promise<void>;
  wait?(ms: number): Promise<void>;
  makeId?: () => string;
}

export interface RunOutcome {
  steps: StepResult[];
  variableChanges: VariableMap;
  cookieJar: CookieRecord[];
  stopped: boolean;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function runFolder(items: readonly RunItem[], options: RunOptions): Promise<RunOutcome> {
  const wait = options.wait ?? sleep;
  const steps: StepResult[] = [];
  let variableChanges: VariableMap = {};
  let cookieJar = [...options.cookieJar];
  let stopped = false;

  for (let index = 0; index < items.length; index++) {
    if (options.isStopRequested()) {
      stopped = true;
      break;
    }
    if (index > 0 && options.delayMs > 0) await wait(options.delayMs);
    const item = items[index];
    options.onStepStart?.(index);
    // Whatever throws, the step ends with a result, so the run never hangs in "running".
    let step: StepResult;
    try {
      const values = { ...options.resolveVariables(item.id), ...variableChanges };
      const result = await options.pipeline(item.request, cookieJar, values);
      const changes = changedVariables(values, result.variableChanges);
      variableChanges = { ...variableChanges, ...changes };
      const setCookies = result.response.setCookies ?? [];
      if (setCookies.length > 0) cookieJar = mergeSetCookies(cookieJar, setCookies, result.response.url, options.makeId);
      step = buildStepResult(item, result, changes, options.secretValues?.(item.id));
    } catch (error) {
      step = thrownStepResult(item, errorText(error));
    }
    steps.push(step);
    try {
      await options.onStepComplete?.(step, index);
    } catch (error) {
      console.error("Runner: writing back a step failed:", error);
    }
    // A stop during the step (which cancels its request) ends the run here, also after the last one.
    if (options.isStopRequested()) {
      stopped = true;
      break;
    }
    if (step.failed && options.stopOnFailure) {
      stopped = index < items.length - 1;
      break;
    }
  }
  return { steps, variableChanges, cookieJar, stopped };
}
