import { describe, expect, it } from "vitest";
import { memoryStorage } from "@/lib/testing/memoryStores";
import { readActiveEnvironmentId, writeActiveEnvironmentId } from "../model/activeKeys";
import { WORKSPACE_COLORS, newRequestTemplate } from "../model/defaults";
import { GUEST_WORKSPACES_KEY, GuestWorkspaceStore } from "./guestStore";

function store(now = 1000) {
  const storage = memoryStorage();
  let n = 0;
  const guest = new GuestWorkspaceStore(storage, { id: () => `id-${++n}`, now: () => now, random: () => 0.99 });
  return { storage, guest };
}

describe("guest store", () => {
  it("creates workspaces with fresh ids, a colour of the six and empty lists", async () => {
    const { storage, guest } = store();
    const a = await guest.create("Same", "d");
    const b = await guest.create("Same", "d");
    expect(a.id).not.toBe(b.id);
    expect(a).toMatchObject({ name: "Same", color: WORKSPACE_COLORS[5], collections: [], history: [], membershipStatus: "owner", lastModified: 1000 });
    expect(JSON.parse(storage.items.get(GUEST_WORKSPACES_KEY)!)).toHaveLength(2);
  });

  it.each([["absent", undefined], ["not JSON", "{oops"], ["not a list", '{"a":1}']])("reads %s storage as no workspaces", async (_name, text) => {
    const { storage, guest } = store();
    if (text !== undefined) storage.items.set(GUEST_WORKSPACES_KEY, text);
    expect(await guest.getAll()).toEqual([]);
  });

  it("fills missing lists when reading an older record", async () => {
    const { storage, guest } = store();
    storage.items.set(GUEST_WORKSPACES_KEY, JSON.stringify([{ id: "w", name: "Old", environments: [{ id: "e", name: "E" }] }]));
    const w = await guest.getById("w");
    expect(w.globalVariables).toEqual([]);
    expect(w.environments[0].variables).toEqual([]);
    expect(w.cookieJar).toEqual([]);
  });

  it("update stamps lastModified; unknown ids fail to read and change nothing", async () => {
    const { storage, guest } = store(5000);
    const w = await guest.create("W", "");
    await guest.update({ ...w, name: "Renamed", lastModified: 1 });
    expect((await guest.getById(w.id)).name).toBe("Renamed");
    expect((await guest.getById(w.id)).lastModified).toBe(5000);
    const before = storage.items.get(GUEST_WORKSPACES_KEY);
    await guest.update({ ...w, id: "nope" });
    await guest.delete("nope");
    expect(storage.items.get(GUEST_WORKSPACES_KEY)).toBe(before);
    await expect(guest.getWorkspaceData("nope")).rejects.toThrow("Workspace nope not found");
    await guest.delete(w.id);
    expect(await guest.getAll()).toEqual([]);
  });

  it("a write the browser refuses fails visibly and keeps the stored text", async () => {
    const { storage, guest } = store();
    await guest.create("Kept", "");
    const before = storage.items.get(GUEST_WORKSPACES_KEY);
    storage.setItem = () => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
    await expect(guest.create("Too much", "")).rejects.toThrow("Could not save the guest workspaces: The quota has been exceeded.");
    expect(storage.items.get(GUEST_WORKSPACES_KEY)).toBe(before);
  });
});

describe("active environment key", () => {
  it("is kept per workspace and removed when none is active", () => {
    const storage = memoryStorage();
    writeActiveEnvironmentId(storage, "w1", "e1");
    expect(storage.items.get("quorvelin_active_env_w1")).toBe("e1");
    writeActiveEnvironmentId(storage, "w1", null);
    expect(readActiveEnvironmentId(storage, "w1")).toBeNull();
  });
});

describe("request template", () => {
  it("is a GET of the sample todo with the two JSON header rows and a pretty JSON body", () => {
    const t = newRequestTemplate();
    expect(t).toMatchObject({ id: "default", name: "New Request", method: "GET", bodyType: "json", followRedirects: true, timeout: 10000, useProxy: true });
    expect(t.url).toMatch(/^https:\/\/[^/]+\/todos\/1$/);
    expect(t.headers.map((h) => [h.id, h.key, h.value])).toEqual([["1", "Accept", "application/json"], ["2", "Content-Type", "application/json"]]);
    expect(t.bodyContent).toBe('{\n  "title": "foo",\n  "body": "bar",\n  "userId": 1\n}');
    expect(t.pathVariables).toBeUndefined();
  });
});
