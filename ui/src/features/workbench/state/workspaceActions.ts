// What the Workspaces screen asks of the workbench, carried out through the workspace service
// and reported in the shared alert ("Error" or "Success").
import type { Workspace, WorkspaceService } from "@/features/workspace";
import type { WorkspaceSync } from "./workspaceSync";
import type { WorkspacesViewActions } from "@/features/workspaces";

type Alert = (title: string, message: string) => Promise<void>;

interface Member {
  id?: unknown;
  userId?: unknown;
  role?: string;
  status?: string;
}

const matches = (member: unknown, memberKey: unknown) => {
  const m = member as Member;
  return m.userId === memberKey || m.id === memberKey;
};

export function workspaceActions(sync: WorkspaceSync, service: WorkspaceService, alert: Alert, userId: unknown, showHome: () => void): WorkspacesViewActions {
  const fail = (message: string) => (error: unknown) => {
    console.error(message, error);
    void alert("Error", message);
  };
  const patchMembers = (id: string, change: (members: unknown[]) => unknown[]) =>
    sync.patchWorkspace(id, (w) => ({ ...w, members: change(w.members ?? []) }));
  const setMember = (id: string, memberKey: unknown, change: Partial<Member>) =>
    patchMembers(id, (members) => members.map((m) => (matches(m, memberKey) ? { ...(m as object), ...change } : m)));

  return {
    select(id) {
      sync.activate(id);
      showHome();
    },
    async create(name, description) {
      try {
        const created = await service.create(name, description);
        sync.addWorkspace(created);
        sync.activate(created.id);
        showHome();
      } catch (error) {
        fail("Failed to create workspace.")(error);
      }
    },
    async remove(id) {
      try {
        await service.delete(id);
        sync.removeWorkspace(id, (rest) => rest[0]);
      } catch (error) {
        fail("Failed to delete workspace.")(error);
      }
    },
    async update(id, name, description) {
      const entry = sync.getSnapshot().workspaces.find((w) => w.id === id);
      if (!entry) return;
      try {
        await service.update({ ...entry, name, description });
        sync.patchWorkspace(id, (w) => ({ ...w, name, description }));
      } catch (error) {
        console.error("Failed to update workspace:", error);
      }
    },
    async invite(id, email, role) {
      await service.inviteMember(id, email, role);
      const members = await service.getMembers(id);
      patchMembers(id, () => members);
      void alert("Success", "Invitation sent successfully.");
    },
    async removeMember(id, memberKey) {
      try {
        await service.removeMember(id, memberKey);
        patchMembers(id, (members) => members.filter((m) => !matches(m, memberKey)));
      } catch (error) {
        fail("Failed to remove member.")(error);
      }
    },
    async changeRole(id, memberKey, role) {
      try {
        await service.updateMember(id, memberKey, { role });
        setMember(id, memberKey, { role });
      } catch (error) {
        fail("Failed to update member role.")(error);
      }
    },
    async approve(id, memberKey) {
      try {
        await service.updateMember(id, memberKey, { status: "active" });
        setMember(id, memberKey, { status: "active" });
      } catch (error) {
        fail("Failed to approve member.")(error);
      }
    },
    async acceptInvite(id) {
      try {
        await service.acceptInvite(id);
        sync.replaceWorkspaces(await service.getAll());
        void alert("Success", "You have joined the workspace!");
      } catch (error) {
        fail("Failed to accept invite.")(error);
      }
    },
    async declineInvite(id) {
      try {
        await service.declineInvite(id);
        sync.removeWorkspace(id, () => undefined);
        void alert("Success", "Invitation declined.");
      } catch (error) {
        fail("Failed to decline invite.")(error);
      }
    },
    async leave(id) {
      try {
        await service.removeMember(id, Number(userId));
        sync.removeWorkspace(id, (rest: Workspace[]) => rest.find((w) => w.membershipStatus !== "pending"));
        void alert("Success", "You left the workspace.");
      } catch (error) {
        fail("Failed to leave workspace.")(error);
      }
    },
  };
}
