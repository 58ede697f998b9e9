import { describe, expect, it, vi } from "vitest";
import { CloudWorkspaceService, workspaceFromCloud } from "./cloudWorkspaceService";

const makers = { id: () => "id", now: () => 1234, random: () => 0 };

describe("cloud workspaces", () => {
  it("reads the JSON text fields, an unreadable one as an empty list", () => {
    const workspace = workspaceFromCloud({
      id: "w1",
      name: "Team",
      description: "",
      lastModified: 5,
      collectionsJson: "{not json",
      historyJson: JSON.stringify([{ id: "h" }]),
      environmentsJson: "",
    });
    expect(workspace).toMatchObject({ id: "w1", collections: [], history: [{ id: "h" }], cookieJar: [], environments: [], globalVariables: [], members: [] });
  });

  it("sends a whole workspace as text fields with the time of sending, without members or status", async () => {
    const api = vi.fn(async () => ({}));
    await new CloudWorkspaceService(api as never, makers).update({
      id: "w/1",
      name: "Team",
      description: "d",
      color: "#6366f1",
      collections: [],
      history: [],
      cookieJar: [],
      environments: undefined as never,
      globalVariables: [],
      members: [{ id: 1 }],
      lastModified: 1,
      membershipStatus: "owner",
    });
    const [path, init] = api.mock.calls[0] as unknown as [string, { method: string; body: string }];
    expect(path).toBe("/workspaces/w%2F1");
    expect(init.method).toBe("PUT");
    expect(JSON.parse(init.body)).toEqual({
      id: "w/1",
      name: "Team",
      description: "d",
      color: "#6366f1",
      collectionsJson: "[]",
      historyJson: "[]",
      cookieJarJson: "[]",
      environmentsJson: "[]",
      globalVariablesJson: "[]",
      lastModified: 1234,
    });
  });

  it("lists a workspace whose collections do not read with an empty tree, leaving out an entry that is no workspace", async () => {
    const broken = { id: "b", name: "Broken", collectionsJson: "{not json", historyJson: JSON.stringify([{ id: "h" }]), cookieJarJson: "[]" };
    const api = vi.fn(async (path: string) => (path === "/workspaces" ? [{ id: "a", name: "A" }, broken, { name: "no id" }] : []));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const list = await new CloudWorkspaceService(api as never, makers).getAll();
    expect(list.map((w) => [w.id, w.collections, w.history])).toEqual([
      ["a", [], []],
      ["b", [], [{ id: "h" }]],
    ]);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it("asks no members for an invitation, and a failing members call leaves them empty", async () => {
    const api = vi.fn(async (path: string) => {
      if (path === "/workspaces") return [{ id: "a", name: "A", description: "" }, { id: "p", name: "P", description: "", membershipStatus: "pending" }];
      throw new Error("members down");
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const list = await new CloudWorkspaceService(api as never, makers).getAll();
    expect(list.map((w) => [w.id, w.members])).toEqual([
      ["a", []],
      ["p", []],
    ]);
    expect(api.mock.calls.map(([path]) => path)).toEqual(["/workspaces", "/workspaces/a/members"]);
  });
});
