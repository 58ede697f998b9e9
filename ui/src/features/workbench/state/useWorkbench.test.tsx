// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleProvider } from "@/features/console";
import { importPostmanCollection } from "@/features/import";
import { updater } from "@/features/updates";
import { connections as webSockets } from "@/features/websocket";
import { GuestWorkspaceStore, newRequestTemplate } from "@/features/workspace";
import { activeTab } from "../model/tabs";
import type { Dialogs } from "./useDialogs";
import { useWorkbench, type WorkbenchState } from "./useWorkbench";

/** The tabs as last changed. */
const tabsOf = (state: WorkbenchState) => state.tabsStore.getState();

function fakeDialogs(answers: { confirm?: boolean; name?: string | null } = {}) {
  return {
    confirm: vi.fn(async () => answers.confirm ?? true),
    alert: vi.fn(async () => {}),
    prompt: vi.fn(async () => answers.name ?? null),
    element: null,
  } satisfies Dialogs;
}

const wrapper = ({ children }: { children: ReactNode }) => <ConsoleProvider>{children}</ConsoleProvider>;

async function workbench(dialogs: Dialogs) {
  const store = new GuestWorkspaceStore(window.localStorage);
  const hook = renderHook(() => useWorkbench(store, false, dialogs), { wrapper });
  await waitFor(() => expect(hook.result.current.workspace).not.toBeNull());
  return { hook, store, current: () => hook.result.current };
}

beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("the workbench's tab actions", () => {
  it("asks before closing a dirty tab, and keeps it when the answer is no", async () => {
    const dialogs = fakeDialogs({ confirm: false });
    const { current } = await workbench(dialogs);
    act(() => current().actions.changeRequest({ ...newRequestTemplate(), name: "Users" }));
    await act(() => current().actions.close("one", "default-tab"));
    expect(dialogs.confirm).toHaveBeenCalledWith({
      title: "Unsaved Changes",
      message: '"Users" has unsaved changes. Are you sure you want to close it?',
      confirmText: "Close without Saving",
    });
    expect(tabsOf(current()).tabs).toHaveLength(1);

    act(() => current().actions.openTab());
    dialogs.confirm.mockResolvedValueOnce(true);
    await act(() => current().actions.close("others", tabsOf(current()).tabs[1].id));
    expect(dialogs.confirm).toHaveBeenLastCalledWith(expect.objectContaining({ message: "Some tabs have unsaved changes. Are you sure you want to close them?" }));
    expect(tabsOf(current()).tabs).toHaveLength(1);
  });

  it("closes a clean tab without asking", async () => {
    const dialogs = fakeDialogs();
    const { current } = await workbench(dialogs);
    await act(() => current().actions.close("one", "default-tab"));
    expect(dialogs.confirm).not.toHaveBeenCalled();
    expect(tabsOf(current()).activeTabId).toBeNull();
  });

  it("files a new tab under the prompted name, then saves into that node without asking again", async () => {
    const dialogs = fakeDialogs({ name: "Users" });
    const { current, store } = await workbench(dialogs);
    act(() => current().actions.changeRequest({ ...newRequestTemplate(), url: "http://one.test" }));
    await act(() => current().actions.save());
    expect(dialogs.prompt).toHaveBeenCalledWith({ title: "Save Request", defaultValue: "New Request", placeholder: "Enter request name", confirmText: "Save" });
    expect(activeTab(tabsOf(current()))).toMatchObject({ name: "Users", isDirty: false });
    await act(() => current().sync.flush());
    const [node] = (await store.getAll())[0].collections;
    expect(node).toMatchObject({ type: "request", name: "Users", request: { name: "Users", url: "http://one.test" } });
    expect(activeTab(tabsOf(current()))!.sourceCollectionId).toBe(node.id);

    act(() => current().actions.changeRequest({ ...activeTab(tabsOf(current()))!.request, url: "http://two.test" }));
    await act(() => current().actions.save());
    expect(dialogs.prompt).toHaveBeenCalledTimes(1);
    await act(() => current().sync.flush());
    const saved = (await store.getAll())[0].collections;
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ id: node.id, request: { url: "http://two.test" } });
  });

  it("an imported collection lands whole after the existing nodes and is saved; the same document twice gives two folders", async () => {
    const dialogs = fakeDialogs({ name: "Mine" });
    const { current, store } = await workbench(dialogs);
    await act(() => current().actions.createFolder(null));
    const text = JSON.stringify({ info: { name: "Imported" }, item: [{ name: "F", item: [{ name: "R", request: { url: "http://h" } }] }] });
    act(() => current().actions.importCollection(importPostmanCollection(text)!, "postman"));
    act(() => current().actions.importCollection(importPostmanCollection(text)!, "postman"));
    await act(() => current().sync.flush());
    const saved = (await store.getAll())[0].collections;
    expect(saved.map((node) => node.name)).toEqual(["Mine", "Imported", "Imported"]);
    expect(saved[1].id).not.toBe(saved[2].id);
    expect(saved[1]).toMatchObject({ type: "folder", isOpen: true, children: [{ name: "F", children: [{ name: "R" }] }] });
  });

  it("a cancelled name prompt leaves the tab dirty and the tree untouched", async () => {
    const dialogs = fakeDialogs({ name: null });
    const { current, store } = await workbench(dialogs);
    act(() => current().actions.changeRequest({ ...newRequestTemplate(), url: "http://one.test" }));
    await act(() => current().actions.save());
    expect(activeTab(tabsOf(current()))!.isDirty).toBe(true);
    expect((await store.getAll())[0].collections).toEqual([]);
  });

  it("an answer lands on the tab that sent, even when another tab is active by then", async () => {
    const { current } = await workbench(fakeDialogs());
    act(() => current().actions.send());
    expect(tabsOf(current()).tabs[0].loading).toBe(true);
    act(() => current().actions.openTab());
    // Without a back end the call is refused and becomes the "System Error" record.
    await waitFor(() => expect(tabsOf(current()).tabs[0].loading).toBe(false));
    expect(tabsOf(current()).tabs[0].response).toMatchObject({ status: 0, statusText: "System Error" });
    expect(tabsOf(current()).tabs[1].response).toBeNull();
    expect(tabsOf(current()).activeTabId).toBe(tabsOf(current()).tabs[1].id);
  });

  it("a screen whose workspaces could not be loaded still sends", async () => {
    const store = new GuestWorkspaceStore(window.localStorage);
    vi.spyOn(store, "getAll").mockRejectedValue(new Error("unreadable"));
    const hook = renderHook(() => useWorkbench(store, false, fakeDialogs()), { wrapper });
    await waitFor(() => expect(hook.result.current.snapshot.loaded).toBe(true));
    expect(hook.result.current.workspace).toBeNull();
    act(() => hook.result.current.actions.send());
    await waitFor(() => expect(tabsOf(hook.result.current).tabs[0].response).toMatchObject({ statusText: "System Error" }));
  });

  it("switching workspaces collapses the tree and restores that workspace's active environment", async () => {
    const store = new GuestWorkspaceStore(window.localStorage);
    const first = await store.create("First", "");
    const second = await store.create("Second", "");
    await store.update({ ...second, environments: [{ id: "env-2", name: "Staging", variables: [] }] });
    window.localStorage.setItem("quorvelin_active_env_" + second.id, "env-2");
    const hook = renderHook(() => useWorkbench(store, false, fakeDialogs()), { wrapper });
    await waitFor(() => expect(hook.result.current.workspace?.id).toBe(first.id));
    act(() => hook.result.current.actions.toggleFolder("folder-1"));
    expect([...hook.result.current.expandedIds]).toEqual(["folder-1"]);
    act(() => hook.result.current.sync.activate(second.id));
    expect([...hook.result.current.expandedIds]).toEqual([]);
    expect(hook.result.current.snapshot.activeEnvironmentId).toBe("env-2");
    act(() => hook.result.current.sync.activate(first.id));
    expect([...hook.result.current.expandedIds]).toEqual([]);
  });

  it("closing a tab forgets its WebSocket connection; switching workspace closes the live ones", async () => {
    const store = new GuestWorkspaceStore(window.localStorage);
    const first = await store.create("First", "");
    const second = await store.create("Second", "");
    const hook = renderHook(() => useWorkbench(store, false, fakeDialogs()), { wrapper });
    await waitFor(() => expect(hook.result.current.workspace?.id).toBe(first.id));
    const tab = () => tabsOf(hook.result.current).tabs[0];
    act(() => hook.result.current.actions.changeRequest({ ...tab().request, url: "ws://127.0.0.1:1/" }));
    act(() => hook.result.current.actions.send());
    // Without a back end the connect is refused: the tab's connection holds that error.
    await waitFor(() => expect(webSockets.read(tab().request.id).status).toBe("closed"));
    expect(tab().loading).toBe(false);

    const disconnectAll = vi.spyOn(webSockets, "disconnectAll");
    act(() => hook.result.current.sync.activate(second.id));
    expect(disconnectAll).toHaveBeenCalledTimes(1);

    const requestId = tab().request.id;
    await act(() => hook.result.current.actions.close("one", tab().id));
    expect(webSockets.read(requestId)).toEqual({ status: "idle", log: [] });
  });

  /** The hooks the workbench registers to run before an update restarts the program. */
  const restartHooks = () => {
    const registered: (() => Promise<void>)[] = [];
    const register = vi.spyOn(updater, "onBeforeRestart").mockImplementation((flush) => {
      registered.push(flush);
      return () => {};
    });
    return { registered, register };
  };

  it("registers its pending saves to be flushed before an update restarts the program", async () => {
    const { registered, register } = restartHooks();
    const store = new GuestWorkspaceStore(window.localStorage);
    let finishSave!: () => void;
    const update = vi.spyOn(store, "update").mockImplementationOnce(
      (workspace) => new Promise<void>((done) => (finishSave = () => void GuestWorkspaceStore.prototype.update.call(store, workspace).then(done))),
    );
    const hook = renderHook(() => useWorkbench(store, false, fakeDialogs({ name: "Kept" })), { wrapper });
    await waitFor(() => expect(hook.result.current.workspace).not.toBeNull());
    await act(() => hook.result.current.actions.save());
    expect(update).toHaveBeenCalledTimes(1);
    let flushed = false;
    const flushing = Promise.all(registered.map((flush) => flush())).then(() => (flushed = true));
    await new Promise((r) => setTimeout(r, 0));
    expect(flushed).toBe(false);
    finishSave();
    await flushing;
    expect((await store.getAll())[0].collections.map((node) => node.name)).toEqual(["Kept"]);
    register.mockRestore();
  });

  it.each<[string, (registered: (() => Promise<void>)[]) => Promise<unknown>]>([
    ["an update restarts the program", (registered) => Promise.all(registered.map((flush) => flush()))],
    ["the page goes away", async () => window.dispatchEvent(new Event("pagehide"))],
  ])("saves the history whose save failed when %s", async (_name, leave) => {
    const { registered, register } = restartHooks();
    const store = new GuestWorkspaceStore(window.localStorage);
    vi.spyOn(store, "update").mockRejectedValueOnce(new Error("quota"));
    const hook = renderHook(() => useWorkbench(store, false, fakeDialogs()), { wrapper });
    await waitFor(() => expect(hook.result.current.workspace).not.toBeNull());
    const entry = { id: "h", method: "GET", url: "http://x.test", timestamp: 1, useProxy: true };
    act(() => hook.result.current.sync.change(hook.result.current.workspace!.id, (w) => ({ ...w, history: [entry] })));
    await hook.result.current.sync.flush();
    expect((await store.getAll())[0].history).toEqual([]);
    await leave(registered);
    // A guest's save writes before the page is gone, without waiting for anything.
    expect((await store.getAll())[0].history).toEqual([entry]);
    register.mockRestore();
    hook.unmount();
  });
});

describe("the workbench's variable creation", () => {
  it("adds globals with the value given, one after another, and an empty value when none is", async () => {
    const { current } = await workbench(fakeDialogs());
    act(() => {
      current().actions.createVariable("", "baseUrl", "https://api.test");
      current().actions.createVariable("", "userId", "42");
      current().actions.createVariable("", "typed");
    });
    expect(current().workspace!.globalVariables.map((row) => [row.key, row.value, row.enabled])).toEqual([
      ["baseUrl", "https://api.test", true],
      ["userId", "42", true],
      ["typed", "", true],
    ]);
  });
});
