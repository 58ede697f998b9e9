// Which of the cloud's workspaces the title bar names: the one last active, else the first.

export const ACTIVE_WORKSPACE_KEY = "quorvelin_active_workspace";

export interface WorkspaceSummary {
  id: string;
  name: string;
  color?: string;
}

export function pickActiveWorkspace(list: unknown, storedId: string | null): WorkspaceSummary | null {
  if (!Array.isArray(list)) return null;
  const workspaces = list.filter(
    (w): w is WorkspaceSummary => typeof w === "object" && w !== null && typeof w.id === "string" && typeof w.name === "string",
  );
  return workspaces.find((w) => w.id === storedId) ?? workspaces[0] ?? null;
}
