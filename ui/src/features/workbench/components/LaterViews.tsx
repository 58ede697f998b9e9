// The places of the screens that come later, each with the inputs the workbench will hand it.
import type { Workspace } from "@/features/workspace";
import type { WorkspaceActions } from "../state/workspaceActions";
import { NotAvailable } from "./NotAvailable";

export interface WorkspacesViewProps {
  workspaces: Workspace[];
  activeWorkspaceId: string | null;
  /** One action per control of the screen: select, create, delete, update, members, invitations, leave. */
  actions: WorkspaceActions;
}

export function WorkspacesView(_props: WorkspacesViewProps) {
  return <NotAvailable title="Workspaces" />;
}

export function MocksView() {
  return <NotAvailable title="Mocks" />;
}
