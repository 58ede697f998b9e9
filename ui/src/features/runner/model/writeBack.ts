// What a completed step changes in the workspace it was run in: its variables, by the scope rule
// of a normal send against the request node's scopes, and its cookies.
import { mergeSetCookies } from "@/features/cookies";
import { buildScopeMap, secretValues, writeBackVariables } from "@/features/variables";
import type { Workspace } from "@/features/workspace";
import type { StepResult } from "./stepResult";

export function applyStep(workspace: Workspace, activeEnvironmentId: string | null, step: StepResult, makeId?: () => string): Workspace {
  const scopes = buildScopeMap(workspace, activeEnvironmentId, step.id);
  let result = writeBackVariables(workspace, scopes, step.changes, makeId);
  if (step.setCookies.length > 0) result = { ...result, cookieJar: mergeSetCookies(result.cookieJar, step.setCookies, step.url, makeId) };
  return result;
}

/** The secret values in scope for a node, to be masked wherever a step's text is shown. */
export function secretValuesFor(workspace: Workspace, activeEnvironmentId: string | null, nodeId: string): string[] {
  return secretValues(buildScopeMap(workspace, activeEnvironmentId, nodeId));
}
