import { beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "@/lib/testing/memoryStores";
import { GuestWorkspaceStore, type Workspace, type WorkspaceService } from "@/features/workspace";
import { workspaceActions } from "./workspaceActions";
import { WorkspaceSync } from "./workspaceSync";

const member = (id: number, userId?: number, extra = {}) => ({ id, userId, role: "editor", status: "active", ...extra });

async function setUp(ids: { id: string; status?: string; members?: unknown[] }[]) {
  const storage = memoryStorage();
  const store = new GuestWorkspaceStore(storage);
  const service: WorkspaceService = store;
  const made: Workspace[] = [];
  for (const { status, members } of ids) {
    const w = await store.create("W", "");
    made.push(w);
    await store.update({ ...w, membershipStatus: status ?? "owner", members: members ?? [] });
  }
  const sync = new WorkspaceSync({ service, storage, polling: false });
  await sync.load();
  const alert = vi.fn(async () => {});
  const showHome = vi.fn();
  return { sync, service, alert, showHome, ids: made.map((w) => w.id), actions: workspaceActions(sync, service, alert, "7", showHome) };
}

beforeEach(() => void vi.spyOn(console, "error").mockImplementation(() => {}));

describe("workspace actions", () => {
  it("create appends, makes the new workspace active and shows Home", async () => {
    const { sync, actions, showHome } = await setUp([{ id: "a" }]);
    await actions.create("Team", "shared");
    const { workspaces, activeId } = sync.getSnapshot();
    expect(workspaces.map((w) => w.name)).toEqual(["W", "Team"]);
    expect(activeId).toBe(workspaces[1].id);
    expect(showHome).toHaveBeenCalled();
  });

  it("deleting the active workspace opens the first remaining one, and the last leaves none active", async () => {
    const { sync, actions, ids } = await setUp([{ id: "a" }, { id: "b" }]);
    sync.activate(ids[1]);
    await actions.remove(ids[1]);
    expect(sync.getSnapshot().activeId).toBe(ids[0]);
    await actions.remove(ids[0]);
    expect(sync.getSnapshot()).toMatchObject({ workspaces: [], activeId: null });
  });

  it("leaving opens the first workspace that is not an invitation, with the user's id as a number", async () => {
    const { sync, actions, ids, service, alert } = await setUp([{ id: "pending", status: "pending" }, { id: "b" }, { id: "c" }]);
    const removeMember = vi.spyOn(service, "removeMember");
    sync.activate(ids[2]);
    await actions.leave(ids[2]);
    expect(removeMember).toHaveBeenCalledWith(ids[2], 7);
    expect(sync.getSnapshot().activeId).toBe(ids[1]);
    expect(alert).toHaveBeenCalledWith("Success", "You left the workspace.");
  });

  it("accepting an invitation replaces the list but keeps the active workspace's unsaved history and cookies", async () => {
    const { sync, actions, ids, service, alert } = await setUp([{ id: "a" }, { id: "invite", status: "pending" }]);
    const entry = { id: "h", method: "GET", url: "http://x.test", timestamp: 1, useProxy: true };
    const cookie = { id: "c", domain: "x.test", path: "/", name: "n", value: "v", secure: false, httpOnly: false };
    sync.change(ids[0], (w) => ({ ...w, history: [entry], cookieJar: [cookie] }));
    vi.spyOn(service, "acceptInvite").mockImplementation(async () => {});
    await actions.acceptInvite(ids[1]);
    expect(alert).toHaveBeenCalledWith("Success", "You have joined the workspace!");
    expect(sync.activeWorkspace()).toMatchObject({ id: ids[0], history: [entry], cookieJar: [cookie] });
  });

  it("member changes find the member by user id, or by id when it has none", async () => {
    const members = [member(1, 11), member(2)];
    const { sync, actions, ids } = await setUp([{ id: "a", members }]);
    await actions.changeRole(ids[0], 11, "viewer");
    await actions.approve(ids[0], 2);
    expect(sync.getSnapshot().workspaces[0].members).toEqual([member(1, 11, { role: "viewer" }), member(2, undefined, { status: "active" })]);
    await actions.removeMember(ids[0], 2);
    expect(sync.getSnapshot().workspaces[0].members).toEqual([member(1, 11, { role: "viewer" })]);
  });

  it.each([
    ["create", (a: ReturnType<typeof workspaceActions>) => a.create("x", ""), "create", "Failed to create workspace."],
    ["delete", (a: ReturnType<typeof workspaceActions>, id: string) => a.remove(id), "delete", "Failed to delete workspace."],
    ["remove member", (a: ReturnType<typeof workspaceActions>, id: string) => a.removeMember(id, 1), "removeMember", "Failed to remove member."],
    ["change role", (a: ReturnType<typeof workspaceActions>, id: string) => a.changeRole(id, 1, "viewer"), "updateMember", "Failed to update member role."],
    ["approve", (a: ReturnType<typeof workspaceActions>, id: string) => a.approve(id, 1), "updateMember", "Failed to approve member."],
    ["accept", (a: ReturnType<typeof workspaceActions>, id: string) => a.acceptInvite(id), "acceptInvite", "Failed to accept invite."],
    ["decline", (a: ReturnType<typeof workspaceActions>, id: string) => a.declineInvite(id), "declineInvite", "Failed to decline invite."],
    ["leave", (a: ReturnType<typeof workspaceActions>, id: string) => a.leave(id), "removeMember", "Failed to leave workspace."],
  ] as const)("a failing %s says %j in the Error alert and changes nothing", async (_, run, call, message) => {
    const { sync, actions, ids, service, alert } = await setUp([{ id: "a", members: [member(1, 1)] }]);
    vi.spyOn(service, call).mockRejectedValue(new Error("offline"));
    const before = sync.getSnapshot().workspaces;
    await run(actions, ids[0]);
    expect(alert).toHaveBeenCalledWith("Error", message);
    expect(sync.getSnapshot().workspaces).toEqual(before);
  });

  it("a failing invitation goes back to the caller without an alert; a failing rename only to the console", async () => {
    const { actions, ids, service, alert } = await setUp([{ id: "a" }]);
    vi.spyOn(service, "inviteMember").mockRejectedValue(new Error('"Already a member"'));
    await expect(actions.invite(ids[0], "x@example.test", "editor")).rejects.toThrow('"Already a member"');
    vi.spyOn(service, "update").mockRejectedValue(new Error("offline"));
    await actions.update(ids[0], "New name", "");
    expect(alert).not.toHaveBeenCalled();
  });
});
