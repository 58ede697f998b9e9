// Which workspace was shown last, and which environment is active in each workspace.
import { ACTIVE_WORKSPACE_KEY } from "./activeWorkspace";

export { ACTIVE_WORKSPACE_KEY };
export const ACTIVE_ENVIRONMENT_KEY_PREFIX = "quorvelin_active_env_";

type KeyValueStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export function activeEnvironmentKey(workspaceId: string): string {
  return `${ACTIVE_ENVIRONMENT_KEY_PREFIX}${workspaceId}`;
}

export function readActiveWorkspaceId(storage: KeyValueStorage): string | null {
  return storage.getItem(ACTIVE_WORKSPACE_KEY);
}

export function writeActiveWorkspaceId(storage: KeyValueStorage, id: string): void {
  storage.setItem(ACTIVE_WORKSPACE_KEY, id);
}

export function readActiveEnvironmentId(storage: KeyValueStorage, workspaceId: string): string | null {
  return storage.getItem(activeEnvironmentKey(workspaceId));
}

/** Null (no environment active) removes the key. */
export function writeActiveEnvironmentId(storage: KeyValueStorage, workspaceId: string, environmentId: string | null): void {
  if (environmentId === null) storage.removeItem(activeEnvironmentKey(workspaceId));
  else storage.setItem(activeEnvironmentKey(workspaceId), environmentId);
}
