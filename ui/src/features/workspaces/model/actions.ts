import type { Workspace } from "@/features/workspace";

/** What the screen asks of the workbench, one action per control; the workbench reports outcomes. */
export interface WorkspacesViewActions {
  select(id: string): void;
  create(name: string, description: string): Promise<void>;
  remove(id: string): Promise<void>;
  update(id: string, name: string, description: string): Promise<void>;
  /** A failure comes back here: the share dialog shows it. */
  invite(id: string, email: string, role: string): Promise<void>;
  removeMember(id: string, memberKey: unknown): Promise<void>;
  changeRole(id: string, memberKey: unknown, role: string): Promise<void>;
  approve(id: string, memberKey: unknown): Promise<void>;
  acceptInvite(id: string): Promise<void>;
  declineInvite(id: string): Promise<void>;
  leave(id: string): Promise<void>;
}

export interface WorkspacesViewProps {
  workspaces: Workspace[];
  activeWorkspaceId: string | null;
  actions: WorkspacesViewActions;
}
