// Edits of the environments dialog's working copy. Each gives a new list and the environment to
// select afterwards; the workspace's own list is never touched until "Save".
import type { Environment, KeyValuePair } from "@/features/workspace";

export interface EnvironmentDraft {
  environments: Environment[];
  selectedId: string | null;
}

const copyRows = (rows: readonly KeyValuePair[]) => rows.map((row) => ({ ...row }));

/** The working copy taken at each opening: a deep copy, the first environment selected. */
export function openDraft(environments: readonly Environment[]): EnvironmentDraft {
  const copy = environments.map((env) => ({ ...env, variables: copyRows(env.variables ?? []) }));
  return { environments: copy, selectedId: copy[0]?.id ?? null };
}

/** A blank name adds nothing (null), so the field stays open. */
export function addEnvironment(draft: EnvironmentDraft, name: string, makeId: () => string): EnvironmentDraft | null {
  const trimmed = name.trim();
  if (trimmed === "") return null;
  const environment: Environment = { id: makeId(), name: trimmed, variables: [] };
  return { environments: [...draft.environments, environment], selectedId: environment.id };
}

export function deleteEnvironment(draft: EnvironmentDraft, id: string): EnvironmentDraft {
  const environments = draft.environments.filter((env) => env.id !== id);
  const selectedId = draft.selectedId === id ? (environments[0]?.id ?? null) : draft.selectedId;
  return { environments, selectedId };
}

export function editEnvironment(draft: EnvironmentDraft, id: string, change: Partial<Pick<Environment, "name" | "variables">>): EnvironmentDraft {
  return { ...draft, environments: draft.environments.map((env) => (env.id === id ? { ...env, ...change } : env)) };
}

/** The dot of an environment: activates it, or switches off the one already active. */
export const activationFor = (environmentId: string, activeId: string | null): string | null =>
  environmentId === activeId ? null : environmentId;

export const environmentCount = (count: number) => `${count} environment${count === 1 ? "" : "s"}`;
