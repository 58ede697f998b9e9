import { describe, expect, it } from "vitest";
import { newRequestTemplate, type CollectionNode } from "@/features/workspace";
import {
  closeTabs,
  duplicateTab,
  editRequest,
  initialTabs,
  openDocTab,
  openHistoryTab,
  openNodeTab,
  openRequestTab,
  activateTab,
  sameStripView,
  stripView,
  tabMenuEntries,
  tabsClosedBy,
  updateTab,
  FIRST_TAB_ID,
  type CloseKind,
  type TabsState,
  type WorkbenchTab,
} from "./tabs";
import { newNodeFor, saveIntoSource, savePromptFor } from "./saveTab";

function counter() {
  let n = 0;
  return () => `id-${++n}`;
}

/** Tabs named a..e (c dirty), with the given one active. */
function fiveTabs(active: string): TabsState {
  const base = initialTabs().tabs[0];
  const tabs: WorkbenchTab[] = ["a", "b", "c", "d", "e"].map((id) => ({ ...base, id, name: id, isDirty: id === "c" }));
  return { tabs, activeTabId: active };
}

const ids = (state: TabsState) => state.tabs.map((t) => t.id).join("");

describe("opening tabs", () => {
  it("starts with one clean 'New Request' tab holding the template, active", () => {
    const state = initialTabs();
    expect(state.tabs).toHaveLength(1);
    expect(state.tabs[0]).toMatchObject({ id: "default-tab", name: "New Request", isDirty: false, loading: false, response: null });
    expect(state.tabs[0].request).toEqual(newRequestTemplate());
    expect(state.activeTabId).toBe("default-tab");
  });

  it.each([
    ["the given name", { name: "Given", request: { ...newRequestTemplate(), name: "Own" } }, "Given"],
    ["else the request's name", { request: { ...newRequestTemplate(), name: "Own" } }, "Own"],
    ["else 'New Request'", { request: { ...newRequestTemplate(), name: "" } }, "New Request"],
  ])("names a new tab with %s", (_, open, name) => {
    const state = openRequestTab(initialTabs(), open, counter());
    expect(state.tabs.at(-1)!.name).toBe(name);
  });

  it("appends a copy under a fresh request id, active, and leaves the given request untouched", () => {
    const given = { ...newRequestTemplate(), id: "node-request", url: "http://x.test/" };
    const state = openRequestTab(initialTabs(), { request: given, sourceCollectionId: "node-1" }, counter());
    const tab = state.tabs[1];
    expect(state.activeTabId).toBe(tab.id);
    expect(tab.request.id).not.toBe("node-request");
    expect(tab.request.id).not.toBe(tab.id);
    expect(tab.request.url).toBe("http://x.test/");
    expect(tab.sourceCollectionId).toBe("node-1");
    tab.request.headers[0].value = "changed";
    expect(given.headers[0].value).toBe("application/json");
  });

  it("a new document tab is 'New Document', empty, clean and active", () => {
    const state = openDocTab(initialTabs(), counter());
    expect(state.tabs[1]).toMatchObject({ type: "doc", name: "New Document", docContent: "", isDirty: false });
    expect(state.activeTabId).toBe(state.tabs[1].id);
  });
});

describe("opening tree nodes and history entries", () => {
  const requestNode = { id: "node-1", type: "request" as const, name: "Users", request: { ...newRequestTemplate(), id: "saved", url: "http://users.test" } };
  const docNode = { id: "doc-1", type: "doc" as const, name: "Notes", docContent: "# Hi" };

  it("opens a request node once: the second time its tab becomes active again", () => {
    let state = openNodeTab(initialTabs(), requestNode, counter());
    const opened = state.tabs[1];
    expect(opened).toMatchObject({ name: "Users", sourceCollectionId: "node-1", request: { url: "http://users.test" } });
    expect(opened.request.id).not.toBe("saved");
    state = openNodeTab(activateTab(state, "default-tab"), requestNode, counter());
    expect(state.tabs).toHaveLength(2);
    expect(state.activeTabId).toBe(opened.id);
  });

  it("opens a document node as a clean document tab with its text", () => {
    const state = openNodeTab(initialTabs(), docNode, counter());
    expect(state.tabs[1]).toMatchObject({ type: "doc", name: "Notes", docContent: "# Hi", isDirty: false, sourceCollectionId: "doc-1" });
  });

  it.each([
    ["http://api.test/users/42/orders", "GET http://api.test/user..."],
    ["", "GET ..."],
  ])("a history entry for %j opens as %j with its method, URL and proxy switch", (url, name) => {
    const state = openHistoryTab(initialTabs(), { id: "h", method: "GET", url, timestamp: 1, useProxy: false }, counter());
    expect(state.tabs[1]).toMatchObject({ name, request: { method: "GET", url, useProxy: false } });
    expect(state.tabs[1]).not.toHaveProperty("sourceCollectionId");
  });
});

describe("editing", () => {
  it.each([
    ["takes a non-empty request name", "Users", "Users"],
    ["keeps its name for an empty one", "", "New Request"],
  ])("marks the tab dirty and %s", (_, requestName, tabName) => {
    const state = initialTabs();
    const next = editRequest(state, "default-tab", { ...state.tabs[0].request, name: requestName, url: "http://y.test" });
    expect(next.tabs[0]).toMatchObject({ name: tabName, isDirty: true });
    expect(next.tabs[0].request.url).toBe("http://y.test");
  });
});

describe("what the tab strip shows", () => {
  const typed = (state: TabsState, change: Partial<WorkbenchTab["request"]>) => editRequest(state, "b", { ...state.tabs[1]!.request, ...change });

  it("stays the same while a clean tab's request is typed into, once the tab is dirty", () => {
    const dirty = typed(fiveTabs("b"), { url: "h" });
    const more = typed(dirty, { url: "https://api.test/users?page=2", bodyContent: "{}" });
    expect(sameStripView(stripView(dirty), stripView(more))).toBe(true);
  });

  it.each<[string, (state: TabsState) => TabsState]>([
    ["the first edit makes the tab dirty", (state) => typed(state, { url: "h" })],
    ["the method changes", (state) => typed(state, { method: "POST" })],
    ["the request is renamed", (state) => typed(state, { name: "Users" })],
    ["another tab becomes active", (state) => activateTab(state, "d")],
    ["a tab is opened", (state) => openRequestTab(state, {}, counter())],
  ])("changes when %s", (_name, change) => {
    const before = fiveTabs("b");
    expect(sameStripView(stripView(before), stripView(change(before)))).toBe(false);
  });
});

describe("closing", () => {
  it.each<[string, CloseKind, string, string, string, string | null]>([
    // description, kind, clicked, active before, tabs after, active after
    ["one, the active one: the last tab takes over", "one", "b", "b", "acde", "e"],
    ["one, not the active one", "one", "b", "d", "acde", "d"],
    ["others: the clicked one stays and becomes active", "others", "b", "d", "b", "b"],
    ["to the right, with the active tab among them", "right", "b", "d", "ab", "b"],
    ["to the right, with the active tab kept", "right", "c", "a", "abc", "a"],
    ["to the left, with the active tab among them", "left", "c", "a", "cde", "c"],
    ["to the left, with the active tab kept", "left", "c", "e", "cde", "e"],
  ])("closing %s", (_, kind, clicked, active, after, activeAfter) => {
    const state = closeTabs(fiveTabs(active), kind, clicked, counter());
    expect(ids(state)).toBe(after);
    expect(state.activeTabId).toBe(activeAfter);
  });

  it("closing the only tab leaves no tab and no active tab (the start page)", () => {
    const state = closeTabs(initialTabs(), "one", "default-tab", counter());
    expect(state).toEqual({ tabs: [], activeTabId: null });
  });

  it("closing all leaves one fresh 'New Request' tab with new ids, active", () => {
    const state = closeTabs(fiveTabs("c"), "all", "c", counter());
    expect(state.tabs).toHaveLength(1);
    const [tab] = state.tabs;
    expect(tab).toMatchObject({ name: "New Request", isDirty: false });
    expect(tab.id).not.toBe("default-tab");
    expect(tab.request.id).not.toBe("default");
    expect(state.activeTabId).toBe(tab.id);
  });

  it.each<[CloseKind, string, string[]]>([
    ["one", "c", ["c"]],
    ["others", "a", ["c"]],
    ["right", "b", ["c"]],
    ["right", "c", []],
    ["left", "d", ["c"]],
    ["left", "c", []],
    ["all", "a", ["c"]],
  ])("closing %s from %s would close the dirty tabs %j", (kind, clicked, dirty) => {
    const closed = tabsClosedBy(fiveTabs("a"), kind, clicked);
    expect(closed.filter((t) => t.isDirty).map((t) => t.id)).toEqual(dirty);
  });

  it.each([
    ["the first", "a", { closeOthers: true, closeRight: true, closeLeft: false }],
    ["a middle", "c", { closeOthers: true, closeRight: true, closeLeft: true }],
    ["the last", "e", { closeOthers: true, closeRight: false, closeLeft: true }],
  ])("the menu of %s tab enables the entries that close something", (_, id, entries) => {
    expect(tabMenuEntries(fiveTabs("a"), id)).toEqual(entries);
  });

  it("the menu of a single tab offers no Close Others", () => {
    expect(tabMenuEntries(initialTabs(), "default-tab").closeOthers).toBe(false);
  });
});

describe("duplicating", () => {
  it("inserts a dirty copy right after the original, with new ids, no source node and ' (Copy)'", () => {
    let state = openRequestTab(initialTabs(), { name: "Saved", sourceCollectionId: "node-1" }, counter());
    state = openRequestTab(state, {}, counter());
    const original = state.tabs[1];
    const next = duplicateTab({ ...state, tabs: state.tabs.map((t) => (t.id === original.id ? { ...t, loading: true } : t)) }, original.id, () => "copy");
    expect(next.tabs.map((t) => t.name)).toEqual(["New Request", "Saved", "Saved (Copy)", "New Request"]);
    const copy = next.tabs[2];
    expect(copy).toMatchObject({ id: "copy", isDirty: true, loading: false });
    expect(copy.request.id).toBe("copy");
    expect(copy).not.toHaveProperty("sourceCollectionId");
    expect(next.activeTabId).toBe("copy");
    copy.request.headers[0].value = "changed";
    expect(original.request.headers[0].value).toBe("application/json");
  });

  it("shares the original's response rather than copy its body", () => {
    const response = { status: 200, statusText: "OK", time: 1, size: 4, headers: {}, body: "body", isJson: false, url: "u", data: "body", rawBody: "body" };
    const state = updateTab(initialTabs(), FIRST_TAB_ID, (t) => ({ ...t, response }));
    expect(duplicateTab(state, FIRST_TAB_ID, () => "copy").tabs[1].response).toBe(response);
  });
});

describe("saving a tab into the tree", () => {
  const tree = [
    {
      id: "folder",
      type: "folder" as const,
      name: "API",
      isOpen: true,
      children: [{ id: "node-1", type: "request" as const, name: "Old", request: newRequestTemplate() }],
    },
  ];

  it("writes into the source node wherever it sits, the node taking the request's name", () => {
    const tab = { ...initialTabs().tabs[0], sourceCollectionId: "node-1", request: { ...newRequestTemplate(), name: "Renamed", url: "http://z.test" } };
    const saved = saveIntoSource(tree, tab)!;
    const node = (saved[0] as (typeof tree)[0]).children[0];
    expect(node).toMatchObject({ name: "Renamed", request: { url: "http://z.test" } });
  });

  // Stored folders may lack their child list; every walk reads it as empty.
  const withBareFolders = [
    { id: "bare", type: "folder", name: "Bare", isOpen: false },
    { id: "outer", type: "folder", name: "Outer", isOpen: true, children: [{ id: "inner-bare", type: "folder", name: "Inner", isOpen: true }, tree[0]] },
  ] as unknown as CollectionNode[];

  it.each([
    ["found behind folders without children", "node-1", true],
    ["missing behind folders without children", "deleted-node", false],
  ])("a source node %s", (_, source, found) => {
    const tab = { ...initialTabs().tabs[0], sourceCollectionId: source, request: { ...newRequestTemplate(), name: "Saved" } };
    const saved = saveIntoSource(withBareFolders, tab);
    expect(saved === null).toBe(!found);
    if (saved) expect(JSON.stringify(saved)).toContain('"name":"Saved"');
  });

  it.each([
    ["never saved", undefined],
    ["whose node was deleted", "deleted-node"],
  ])("a tab %s asks for a name and is filed as a new node", (_, source) => {
    const tab = { ...initialTabs().tabs[0], sourceCollectionId: source };
    expect(saveIntoSource(tree, tab)).toBeNull();
    expect(savePromptFor(tab)).toEqual({ title: "Save Request", defaultValue: "New Request", placeholder: "Enter request name", confirmText: "Save" });
    expect(newNodeFor(tab, "Users", "new-node")).toMatchObject({ id: "new-node", type: "request", name: "Users", request: { name: "Users" } });
  });

  it("a document tab saves its text into its node, or asks 'Save Document' and files a document node", () => {
    const docTree = [{ id: "doc-1", type: "doc" as const, name: "Notes", docContent: "old" }];
    const tab = { ...openDocTab(initialTabs(), counter()).tabs[1], docContent: "# New", sourceCollectionId: "doc-1" };
    expect(saveIntoSource(docTree, tab)).toEqual([{ id: "doc-1", type: "doc", name: "Notes", docContent: "# New" }]);
    const fresh = { ...tab, sourceCollectionId: undefined };
    expect(saveIntoSource(docTree, fresh)).toBeNull();
    expect(savePromptFor(fresh)).toEqual({ title: "Save Document", defaultValue: "New Document", placeholder: "Enter document name", confirmText: "Save" });
    expect(newNodeFor(fresh, "Guide", "n")).toEqual({ id: "n", type: "doc", name: "Guide", docContent: "# New" });
  });

  it("a duplicated saved tab saves as a new node", () => {
    const state = openRequestTab(initialTabs(), { name: "Saved", sourceCollectionId: "node-1" }, counter());
    const copy = duplicateTab(state, state.tabs[1].id, counter()).tabs[2];
    expect(saveIntoSource(tree, copy)).toBeNull();
  });
});
