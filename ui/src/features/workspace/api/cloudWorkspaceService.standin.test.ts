// The cloud workspace service against the local stand-in of the cloud service, over real HTTP.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiRequest, UserStore } from "@/features/auth/testing";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { control, startCloudStandin, type CloudStandin } from "@/lib/testing/standin";
import { CloudWorkspaceService } from "./cloudWorkspaceService";

let standin: CloudStandin;
beforeAll(async () => {
  standin = await startCloudStandin();
});
afterAll(() => standin.close());
beforeEach(() => control(standin, "reset", {}));

interface Account {
  id: number;
  service: CloudWorkspaceService;
  unauthorized: () => number;
}

async function signIn(email: string, name: string): Promise<Account> {
  const { id } = (await control(standin, "users", { email, password: "pw", name })) as { id: number };
  const store = new UserStore(memoryStorage(), memorySecrets());
  let unauthorized = 0;
  const api = createApiRequest({ baseUrl: async () => standin.apiUrl, store, fetch, onUnauthorized: () => unauthorized++ });
  const { token } = await api<{ token: string }>("/auth/login", { method: "POST", body: JSON.stringify({ email, password: "pw" }) });
  await store.write({ id, name, email, token });
  return { id, service: new CloudWorkspaceService(api), unauthorized: () => unauthorized };
}

const roles = (members: unknown[]) => (members as { email: string; role: string; status: string }[]).map((m) => [m.email, m.role, m.status]);

describe("cloud workspaces against the stand-in", () => {
  it("creates, saves, reads back and deletes a workspace, its lists surviving the round trip", async () => {
    const { service } = await signIn("ana@example.test", "Ana");
    const created = await service.create("Team", "shared");
    expect(created).toMatchObject({ name: "Team", description: "shared", membershipStatus: "owner", collections: [], members: [] });
    const folder = { id: "f1", type: "folder", name: "Orders", children: [] };
    await service.update({ ...created, collections: [folder as never] });

    const read = await service.getById(created.id);
    expect(read.collections).toEqual([folder]);
    expect(roles(read.members)).toEqual([["ana@example.test", "owner", "active"]]);
    expect((await service.getAll()).map((w) => w.id)).toEqual([created.id]);

    await service.delete(created.id);
    expect(await service.getAll()).toEqual([]);
  });

  it("an invitation is listed as pending without a members call, and accepting makes it a membership", async () => {
    const ana = await signIn("ana@example.test", "Ana");
    const bea = await signIn("bea@example.test", "Bea");
    const team = await ana.service.create("Team", "");
    await ana.service.inviteMember(team.id, "bea@example.test", "viewer");

    const before = (await control(standin, "requests")) as { path: string }[];
    const [invitation] = await bea.service.getAll();
    const after = (await control(standin, "requests")) as { path: string }[];
    expect(invitation).toMatchObject({ id: team.id, membershipStatus: "pending", members: [] });
    expect(after.slice(before.length).map((r) => r.path)).toEqual(["/workspaces"]);

    await bea.service.acceptInvite(team.id);
    const [joined] = await bea.service.getAll();
    expect(joined.membershipStatus).toBe("member");
    expect(roles(joined.members)).toEqual([
      ["ana@example.test", "owner", "active"],
      ["bea@example.test", "viewer", "active"],
    ]);
  });

  it("changes a role and removes a member by the member key, an id for one without a user id", async () => {
    const ana = await signIn("ana@example.test", "Ana");
    const team = await ana.service.create("Team", "");
    await ana.service.inviteMember(team.id, "nobody-yet@example.test", "editor");
    const invited = (await ana.service.getMembers(team.id))[1] as { id: string; userId?: number };
    expect(invited.userId).toBeUndefined();

    await ana.service.updateMember(team.id, invited.id, { role: "viewer" });
    expect(roles(await ana.service.getMembers(team.id))[1]).toEqual(["nobody-yet@example.test", "viewer", "pending"]);
    await ana.service.removeMember(team.id, invited.id);
    expect(await ana.service.getMembers(team.id)).toHaveLength(1);
  });

  it("the service stays the authority: a viewer's member changes are refused with its text", async () => {
    const ana = await signIn("ana@example.test", "Ana");
    const bea = await signIn("bea@example.test", "Bea");
    const team = await ana.service.create("Team", "");
    await ana.service.inviteMember(team.id, "bea@example.test", "viewer");
    await bea.service.acceptInvite(team.id);

    await expect(bea.service.inviteMember(team.id, "cy@example.test", "editor")).rejects.toThrow("Only owners and admins can manage members");
    await expect(bea.service.removeMember(team.id, ana.id)).rejects.toThrow("Only owners and admins can manage members");
    await expect(bea.service.delete(team.id)).rejects.toThrow("Only the owner can delete this workspace");
    // Leaving is one's own: it is allowed.
    await bea.service.removeMember(team.id, bea.id);
    expect(await bea.service.getAll()).toEqual([]);
  });

  it("a malformed workspace answer is an error, not an emptied workspace", async () => {
    const { service } = await signIn("ana@example.test", "Ana");
    const team = await service.create("Team", "");
    await control(standin, "malformed-workspace", { id: team.id, answer: { id: team.id, name: "Team" } });
    await expect(service.getWorkspaceData(team.id)).rejects.toThrow("The cloud service sent a malformed workspace (collectionsJson");
    await expect(service.getById(team.id)).rejects.toThrow("malformed workspace");
  });

  it("a revoked token is a 401 that signs the user out", async () => {
    const ana = await signIn("ana@example.test", "Ana");
    await control(standin, "revoke-tokens");
    await expect(ana.service.getAll()).rejects.toThrow();
    expect(ana.unauthorized()).toBe(1);
  });
});
