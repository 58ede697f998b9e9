import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "@/lib/testing/memoryStores";
import { GuestWorkspaceStore, newWorkspace, type CollectionNode, type Workspace, type WorkspaceService } from "@/features/workspace";
import { POLL_INTERVAL_MS, SAVED_SHOWN_MS, WorkspaceSync } from "./workspaceSync";

interface Deferred {
  workspace: Workspace;
  resolve(): void;
  reject(error: unknown): void;
}

/** A service whose saves wait until the test settles them, and whose remote copy the test sets. */
function fakeService(initial: Workspace[]) {
  const remote = new Map(initial.map((w) => [w.id, structuredClone(w)]));
  const updates: Deferred[] = [];
  const service: WorkspaceService = {
    getAll: async () => [...remote.values()].map((w) => structuredClone(w)),
    getById: async (id) => structuredClone(remote.get(id)!),
    getWorkspaceData: vi.fn(async (id: string) => structuredClone(remote.get(id)!)),
    create: async (name, description) => {
      const w = newWorkspace(name, description);
      remote.set(w.id, w);
      return w;
    },
    update: (workspace) =>
      new Promise<void>((resolve, reject) => {
        updates.push({
          workspace: structuredClone(workspace),
          resolve: () => {
            remote.set(workspace.id, structuredClone(workspace));
            resolve();
          },
          reject,
        });
      }),
    delete: async () => {},
    getMembers: async () => [],
    inviteMember: async () => {},
    updateMember: async () => {},
    removeMember: async () => {},
    acceptInvite: async () => {},
    declineInvite: async () => {},
  };
  return { service, remote, updates };
}

const folder = (name: string): CollectionNode => ({ id: `f-${name}`, type: "folder", name, children: [], isOpen: true, variables: [] });
const workspace = (id: string, lastModified = 100): Workspace => ({ ...newWorkspace(id, ""), id, lastModified });
const addFolder = (name: string) => (w: Workspace) => ({ ...w, collections: [...w.collections, folder(name)] });
const names = (w: Workspace | undefined) => w?.collections.map((c) => c.name);
const silent = { error: vi.fn(), warn: vi.fn() };

async function started(initial: Workspace[], polling = true) {
  const fake = fakeService(initial);
  const storage = memoryStorage();
  const sync = new WorkspaceSync({ service: fake.service, storage, polling, log: silent });
  await sync.load();
  return { ...fake, sync, storage };
}

describe("loading and making active", () => {
  it("a first start creates the first workspace in the guest store and makes it active", async () => {
    const storage = memoryStorage();
    const sync = new WorkspaceSync({ service: new GuestWorkspaceStore(storage), storage, polling: false });
    await sync.load();
    const [first] = sync.getSnapshot().workspaces;
    expect(first).toMatchObject({ name: "My Workspace", description: "Default workspace" });
    expect(["#6366f1", "#ec4899", "#10b981", "#f59e0b", "#3b82f6", "#8b5cf6"]).toContain(first.color);
    expect(JSON.parse(storage.getItem("quorvelin_guest_workspaces")!)).toHaveLength(1);
    expect(sync.getSnapshot().activeId).toBe(first.id);
    expect(storage.getItem("quorvelin_active_workspace")).toBe(first.id);
  });

  it.each([
    ["the stored id when it is listed", "b", "b"],
    ["the first workspace when the stored id is gone", "gone", "a"],
    ["the first workspace when nothing is stored", null, "a"],
  ])("opens %s", async (_, stored, expected) => {
    const fake = fakeService([workspace("a"), workspace("b")]);
    const storage = memoryStorage();
    if (stored) storage.setItem("quorvelin_active_workspace", stored);
    const sync = new WorkspaceSync({ service: fake.service, storage, polling: false });
    await sync.load();
    expect(sync.getSnapshot().activeId).toBe(expected);
  });

  const invitation = (id: string): Workspace => ({ ...workspace(id), membershipStatus: "pending" });
  it.each([
    ["the stored invitation", [invitation("p"), workspace("a")], "p", "a"],
    ["a first invitation when nothing is stored", [invitation("p"), workspace("a")], null, "a"],
  ])("never opens an unanswered invitation: %s gives way to a workspace of the user's", async (_, initial, stored, expected) => {
    const fake = fakeService(initial);
    const storage = memoryStorage();
    if (stored) storage.setItem("quorvelin_active_workspace", stored);
    const sync = new WorkspaceSync({ service: fake.service, storage, polling: false });
    await sync.load();
    expect(sync.getSnapshot().activeId).toBe(expected);
  });

  it("creates the first workspace when the user has only invitations, and keeps the invitations listed", async () => {
    const { sync } = await started([invitation("p")], false);
    const { workspaces, activeId } = sync.getSnapshot();
    expect(workspaces.map((w) => w.id)[0]).toBe("p");
    expect(workspaces).toHaveLength(2);
    expect(activeId).toBe(workspaces[1].id);
    expect(workspaces[1].name).toBe("My Workspace");
  });

  it("restores the active environment only when the workspace still has it, and making active saves nothing", async () => {
    const a = { ...workspace("a"), environments: [{ id: "env-1", name: "Dev", variables: [] }] };
    const fake = fakeService([a, workspace("b")]);
    const storage = memoryStorage();
    storage.setItem("quorvelin_active_env_a", "env-1");
    storage.setItem("quorvelin_active_env_b", "env-1");
    const sync = new WorkspaceSync({ service: fake.service, storage, polling: false });
    await sync.load();
    expect(sync.getSnapshot().activeEnvironmentId).toBe("env-1");
    sync.activate("b");
    expect(sync.getSnapshot().activeEnvironmentId).toBeNull();
    expect(fake.updates).toHaveLength(0);
  });

  it("activating an environment remembers it per workspace; saving a list without it switches it off", async () => {
    const a = { ...workspace("a"), environments: [{ id: "env-1", name: "Dev", variables: [] }] };
    const fake = fakeService([a]);
    const storage = memoryStorage();
    const sync = new WorkspaceSync({ service: fake.service, storage, polling: false });
    await sync.load();
    sync.setActiveEnvironment("env-1");
    expect(storage.getItem("quorvelin_active_env_a")).toBe("env-1");
    sync.saveEnvironments([{ id: "env-1", name: "Dev (renamed)", variables: [] }]);
    expect(sync.getSnapshot().activeEnvironmentId).toBe("env-1");
    sync.saveEnvironments([{ id: "env-2", name: "Prod", variables: [] }]);
    expect(sync.getSnapshot().activeEnvironmentId).toBeNull();
    expect(storage.getItem("quorvelin_active_env_a")).toBeNull();
    expect(fake.updates.map((u) => u.workspace.environments.map((env) => env.name))).toEqual([["Dev (renamed)"]]);
  });

  it("a failing load leaves an empty list, a usable screen and the reason for the screen to tell", async () => {
    const fake = fakeService([]);
    fake.service.getAll = async () => {
      throw new Error("offline");
    };
    const sync = new WorkspaceSync({ service: fake.service, storage: memoryStorage(), polling: false, log: silent });
    await sync.load();
    expect(sync.getSnapshot()).toMatchObject({ workspaces: [], activeId: null, loaded: true, loadError: "offline" });
  });
});

describe("saving", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] }));
  afterEach(() => vi.useRealTimers());

  it("a history or cookie change saves, and changes during a save are gathered into one following save", async () => {
    const { sync, updates } = await started([workspace("a")]);
    sync.change("a", (w) => ({ ...w, history: [{ id: "h", method: "GET", url: "{{base}}/x", timestamp: 1, useProxy: true }] }));
    expect(updates).toHaveLength(1);
    sync.change("a", (w) => ({ ...w, cookieJar: [{ id: "c", domain: "x", path: "/", name: "n", value: "v", secure: false, httpOnly: false }] }));
    sync.change("a", addFolder("API"));
    expect(updates).toHaveLength(1);
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(updates).toHaveLength(2);
    expect(updates[1].workspace.history).toHaveLength(1);
    expect(updates[1].workspace.cookieJar).toHaveLength(1);
    expect(names(updates[1].workspace)).toEqual(["API"]);
  });

  it("runs idle → saving → saved → idle after 2.5 s", async () => {
    const { sync, updates } = await started([workspace("a")]);
    sync.change("a", addFolder("API"));
    expect(sync.getSnapshot().saveState).toBe("saving");
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(sync.getSnapshot().saveState).toBe("saved");
    await vi.advanceTimersByTimeAsync(SAVED_SHOWN_MS - 1);
    expect(sync.getSnapshot().saveState).toBe("saved");
    await vi.advanceTimersByTimeAsync(1);
    expect(sync.getSnapshot().saveState).toBe("idle");
  });

  it("keeps one save in flight and gathers the edits made meanwhile into one save of the latest state", async () => {
    const { sync, updates, remote } = await started([workspace("a")]);
    sync.change("a", addFolder("one"));
    sync.change("a", addFolder("two"));
    sync.change("a", addFolder("three"));
    expect(updates).toHaveLength(1);
    expect(names(updates[0].workspace)).toEqual(["one"]);
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(updates).toHaveLength(2);
    expect(names(updates[1].workspace)).toEqual(["one", "two", "three"]);
    expect(sync.getSnapshot().saveState).toBe("saving");
    updates[1].resolve();
    await sync.flush();
    expect(names(remote.get("a"))).toEqual(["one", "two", "three"]);
    expect(updates).toHaveLength(2);
  });

  it("a save started for one workspace lands in it even when another became active meanwhile", async () => {
    const { sync, updates, remote } = await started([workspace("a"), workspace("b")]);
    sync.change("a", addFolder("for-a"));
    sync.activate("b");
    sync.change("a", addFolder("late-a")); // a finished send writing back into the workspace it came from
    sync.change("b", addFolder("for-b"));
    expect(updates.map((u) => [u.workspace.id, names(u.workspace)])).toEqual([
      ["a", ["for-a"]],
      ["b", ["for-b"]],
    ]);
    expect(sync.getSnapshot().saveState).toBe("saving");
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(updates[2].workspace.id).toBe("a");
    expect(names(updates[2].workspace)).toEqual(["for-a", "late-a"]);
    updates[1].resolve();
    updates[2].resolve();
    await sync.flush();
    expect(names(remote.get("a"))).toEqual(["for-a", "late-a"]);
    expect(names(remote.get("b"))).toEqual(["for-b"]);
  });

  it("a failed save keeps the edits, shows the error and saves them with the next change", async () => {
    const { sync, updates, remote } = await started([workspace("a")]);
    sync.change("a", addFolder("kept"));
    updates[0].reject(new Error("quota exceeded"));
    await vi.advanceTimersByTimeAsync(0);
    expect(sync.getSnapshot().saveState).toBe("error");
    expect(names(sync.activeWorkspace()!)).toEqual(["kept"]);
    await vi.advanceTimersByTimeAsync(SAVED_SHOWN_MS * 2);
    expect(sync.getSnapshot().saveState).toBe("error");
    sync.change("a", addFolder("next"));
    updates[1].resolve();
    await sync.flush();
    expect(names(remote.get("a"))).toEqual(["kept", "next"]);
    expect(sync.getSnapshot().saveState).toBe("saved");
  });

  it("flush waits for the running save and the one gathered behind it", async () => {
    const { sync, updates } = await started([workspace("a")]);
    sync.change("a", addFolder("one"));
    sync.change("a", addFolder("two"));
    let flushed = false;
    const flushing = sync.flush().then(() => (flushed = true));
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(false);
    updates[1].resolve();
    await flushing;
    expect(flushed).toBe(true);
  });
});

describe("leaving the screen and replacing the list", () => {
  const entry = { id: "h", method: "GET", url: "http://x.test", timestamp: 1, useProxy: true };
  const cookie = { id: "c", domain: "x.test", path: "/", name: "n", value: "v", secure: false, httpOnly: false };
  const recordSend = (sync: WorkspaceSync, id: string) => {
    sync.change(id, (w) => ({ ...w, history: [entry, ...w.history] }));
    sync.change(id, (w) => ({ ...w, cookieJar: [cookie] }));
  };

  it("leaving saves again what a failed save did not land, and the next screen loads once it landed", async () => {
    const { sync, updates, service, storage } = await started([workspace("a"), workspace("b")]);
    recordSend(sync, "a");
    sync.change("b", addFolder("saved"));
    updates[0].reject(new Error("offline"));
    updates[1].resolve();
    // The jar's change waited behind the failed save and went out after it.
    await vi.waitFor(() => expect(updates).toHaveLength(3));
    updates[2].reject(new Error("offline"));
    await sync.flush();
    sync.leave();
    // Only the workspace with edits the service lacks is saved again.
    expect(updates.map((u) => [u.workspace.id, u.workspace.history.length, u.workspace.cookieJar.length])).toEqual([
      ["a", 1, 0],
      ["b", 0, 0],
      ["a", 1, 1],
      ["a", 1, 1],
    ]);
    const next = new WorkspaceSync({ service, storage, polling: false, log: silent });
    let loaded = false;
    const loading = next.load().then(() => (loaded = true));
    await new Promise((done) => setTimeout(done, 10));
    expect(loaded).toBe(false);
    updates[3].resolve();
    await loading;
    expect(next.getSnapshot().workspaces.find((w) => w.id === "a")).toMatchObject({ history: [entry], cookieJar: [cookie] });
  });

  it("leaving with everything saved saves nothing", async () => {
    const { sync, updates } = await started([workspace("a")]);
    sync.change("a", addFolder("one"));
    updates[0].resolve();
    await sync.flush();
    sync.leave();
    await sync.flush();
    expect(updates).toHaveLength(1);
  });

  it("replacing the list keeps the working copy of a workspace with unsaved edits and takes the service's for the others", async () => {
    const { sync, updates, remote } = await started([workspace("a"), workspace("b")]);
    recordSend(sync, "a");
    sync.change("a", addFolder("in flight"));
    sync.change("b", addFolder("landed"));
    updates[1].resolve();
    await vi.waitFor(() => expect(sync.hasUnsavedEdits("b")).toBe(false));
    // The service's copies: a renamed, b changed by someone else after the save.
    remote.set("a", { ...remote.get("a")!, name: "A renamed", members: [{ id: 1 }] });
    remote.set("b", { ...remote.get("b")!, collections: [folder("remote")] });
    sync.replaceWorkspaces([...remote.values()].map((w) => structuredClone(w)));
    const [a, b] = sync.getSnapshot().workspaces;
    expect(a).toMatchObject({ name: "A renamed", members: [{ id: 1 }], history: [entry], cookieJar: [cookie] });
    expect(names(a)).toEqual(["in flight"]);
    expect(names(b)).toEqual(["remote"]);
    updates[0].resolve();
    await vi.waitFor(() => expect(updates).toHaveLength(3));
    updates[2].resolve();
    await sync.flush();
    expect(remote.get("a")).toMatchObject({ history: [entry], cookieJar: [cookie] });
  });
});

describe("polling", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] }));
  afterEach(() => vi.useRealTimers());

  it("every 30 s takes newer remote collections, and only the collections", async () => {
    const { sync, remote, updates } = await started([workspace("a", 100)]);
    remote.set("a", { ...remote.get("a")!, lastModified: 200, collections: [folder("remote")], environments: [{ id: "e", name: "R", variables: [] }] });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(names(sync.activeWorkspace()!)).toEqual(["remote"]);
    expect(sync.activeWorkspace()!.environments).toEqual([]);
    expect(sync.lastSynchronised("a")).toBe(200);
    expect(updates).toHaveLength(0);
  });

  it("ignores a remote copy that is not newer", async () => {
    const { sync, remote } = await started([workspace("a", 100)]);
    remote.set("a", { ...remote.get("a")!, lastModified: 100, collections: [folder("same-age")] });
    await sync.poll();
    expect(sync.activeWorkspace()!.collections).toEqual([]);
  });

  it("is skipped while a save runs or waits, so unsaved edits are never overwritten", async () => {
    const { sync, remote, updates, service } = await started([workspace("a", 100)]);
    sync.change("a", addFolder("mine-1"));
    sync.change("a", addFolder("mine-2")); // pending behind the running save
    remote.set("a", { ...remote.get("a")!, lastModified: 9e15, collections: [folder("theirs")] });
    await sync.poll();
    expect(service.getWorkspaceData).not.toHaveBeenCalled();
    updates[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    await sync.poll();
    expect(service.getWorkspaceData).not.toHaveBeenCalled();
    expect(names(sync.activeWorkspace()!)).toEqual(["mine-1", "mine-2"]);
  });

  it("drops an answer when an edit came in while it was asked", async () => {
    const { sync, remote, service } = await started([workspace("a", 100)]);
    remote.set("a", { ...remote.get("a")!, lastModified: 9e15, collections: [folder("theirs")] });
    let answer!: (w: Workspace) => void;
    vi.mocked(service.getWorkspaceData).mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const polling = sync.poll();
    sync.change("a", addFolder("mine"));
    answer(structuredClone(remote.get("a")!));
    await polling;
    expect(names(sync.activeWorkspace()!)).toEqual(["mine"]);
  });

  it("never polls for a guest, and a failing poll changes nothing", async () => {
    const guest = await started([workspace("a")], false);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3);
    expect(guest.service.getWorkspaceData).not.toHaveBeenCalled();

    const user = await started([workspace("a")]);
    vi.mocked(user.service.getWorkspaceData).mockRejectedValueOnce(new Error("offline"));
    const before = user.sync.getSnapshot();
    await user.sync.poll();
    expect(user.sync.getSnapshot()).toBe(before);
  });

  it("restarts its timer when the active workspace changes", async () => {
    const { sync, service } = await started([workspace("a"), workspace("b")]);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1000);
    sync.activate("b");
    await vi.advanceTimersByTimeAsync(1000);
    expect(service.getWorkspaceData).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1000);
    expect(service.getWorkspaceData).toHaveBeenCalledWith("b");
  });
});
