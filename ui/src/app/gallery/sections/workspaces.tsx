import { useState } from "react";
import { SAMPLE_WORKSPACES, SELF_ID, WorkspacesScreen, type WorkspacesViewActions } from "@/features/workspaces";
import type { Workspace } from "@/features/workspace";

export const title = "Workspaces";

const say = (what: string) => async (...args: unknown[]) => console.info(what, ...args);

/** The screen with an owned shared workspace, a private one, a membership and an invitation; invitations are refused. */
export function Section() {
  const [active, setActive] = useState<string | null>("team");
  const [workspaces] = useState<Workspace[]>(SAMPLE_WORKSPACES);
  const actions: WorkspacesViewActions = {
    select: setActive,
    create: say("create"),
    remove: say("remove"),
    update: say("update"),
    invite: async () => Promise.reject(new Error('"Only owners and admins can manage members"')),
    removeMember: say("removeMember"),
    changeRole: say("changeRole"),
    approve: say("approve"),
    acceptInvite: say("acceptInvite"),
    declineInvite: say("declineInvite"),
    leave: say("leave"),
  };
  return (
    <div style={{ height: 640 }}>
      <WorkspacesScreen workspaces={workspaces} activeWorkspaceId={active} actions={actions} userId={String(SELF_ID)} />
    </div>
  );
}
