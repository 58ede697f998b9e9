// The open tabs of the Home view: pure changes of the tab list and the active tab.
import type { TestResult } from "@/features/scripting";
import type { ResponseRecord, StreamEvent } from "@/features/sending";
import { newRequestTemplate, type DocNode, type HistoryEntry, type HttpRequest, type RequestNode } from "@/features/workspace";

export const FIRST_TAB_ID = "default-tab";
export const NEW_REQUEST_NAME = "New Request";
export const NEW_DOCUMENT_NAME = "New Document";

/** A tab lives in memory only; it is never saved. */
export interface WorkbenchTab {
  id: string;
  type: "request" | "doc";
  name: string;
  /** A document tab carries the template request and never uses it. */
  request: HttpRequest;
  docContent?: string;
  response: ResponseRecord | null;
  loading: boolean;
  testResults: TestResult[];
  streamEvents: StreamEvent[];
  isDirty: boolean;
  /** The tree node the tab was opened from or saved to; absent for a tab never saved. */
  sourceCollectionId?: string;
}

export interface TabsState {
  tabs: WorkbenchTab[];
  activeTabId: string | null;
}

export type MakeId = () => string;

function blankTab(id: string, name: string, request: HttpRequest): WorkbenchTab {
  return { id, type: "request", name, request, response: null, loading: false, testResults: [], streamEvents: [], isDirty: false };
}

export function initialTabs(): TabsState {
  return { tabs: [blankTab(FIRST_TAB_ID, NEW_REQUEST_NAME, newRequestTemplate())], activeTabId: FIRST_TAB_ID };
}

export function activeTab(state: TabsState): WorkbenchTab | null {
  return state.tabs.find((tab) => tab.id === state.activeTabId) ?? null;
}

export interface OpenRequest {
  request?: HttpRequest;
  name?: string;
  sourceCollectionId?: string;
}

/** Appends a request tab holding a copy of the request under a fresh request id, and activates it. */
export function openRequestTab(state: TabsState, open: OpenRequest, makeId: MakeId): TabsState {
  const source = open.request ?? newRequestTemplate();
  const request = { ...structuredClone(source), id: makeId() };
  const tab = blankTab(makeId(), open.name || source.name || NEW_REQUEST_NAME, request);
  if (open.sourceCollectionId !== undefined) tab.sourceCollectionId = open.sourceCollectionId;
  return { tabs: [...state.tabs, tab], activeTabId: tab.id };
}

export function openDocTab(state: TabsState, makeId: MakeId): TabsState {
  const tab: WorkbenchTab = { ...blankTab(makeId(), NEW_DOCUMENT_NAME, newRequestTemplate()), type: "doc", docContent: "" };
  return { tabs: [...state.tabs, tab], activeTabId: tab.id };
}

/** Opens a tree node: the tab already holding it becomes active, else a new tab remembers it as its source. */
export function openNodeTab(state: TabsState, node: RequestNode | DocNode, makeId: MakeId): TabsState {
  const open = state.tabs.find((tab) => tab.sourceCollectionId === node.id);
  if (open) return activateTab(state, open.id);
  if (node.type === "request") return openRequestTab(state, { request: node.request, name: node.name, sourceCollectionId: node.id }, makeId);
  const opened = openDocTab(state, makeId);
  const tab = opened.tabs[opened.tabs.length - 1];
  return updateTab(opened, tab.id, (t) => ({ ...t, name: node.name, docContent: node.docContent ?? "", sourceCollectionId: node.id }));
}

/** A history entry opens as the default request with its method, URL and proxy switch. */
export function openHistoryTab(state: TabsState, entry: HistoryEntry, makeId: MakeId): TabsState {
  const request = { ...newRequestTemplate(), method: entry.method, url: entry.url, useProxy: entry.useProxy ?? true };
  return openRequestTab(state, { request, name: `${entry.method} ${entry.url.slice(0, 20)}...` }, makeId);
}

export function activateTab(state: TabsState, id: string): TabsState {
  return state.tabs.some((tab) => tab.id === id) ? { ...state, activeTabId: id } : state;
}

export function updateTab(state: TabsState, id: string, change: (tab: WorkbenchTab) => WorkbenchTab): TabsState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return state;
  const tabs = [...state.tabs];
  tabs[index] = change(tabs[index]);
  return { ...state, tabs };
}

/** An edit of a tab's request: the tab follows a non-empty request name and becomes dirty. */
export function editRequest(state: TabsState, id: string, request: HttpRequest): TabsState {
  return updateTab(state, id, (tab) => ({ ...tab, request, name: request.name || tab.name, isDirty: true }));
}

export function editDoc(state: TabsState, id: string, docContent: string): TabsState {
  return updateTab(state, id, (tab) => ({ ...tab, docContent, isDirty: true }));
}

export type CloseKind = "one" | "others" | "right" | "left" | "all";

/** The tabs a closing action would close, for asking about unsaved changes first. */
export function tabsClosedBy(state: TabsState, kind: CloseKind, id: string): WorkbenchTab[] {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return [];
  switch (kind) {
    case "one":
      return [state.tabs[index]];
    case "others":
      return state.tabs.filter((tab) => tab.id !== id);
    case "right":
      return state.tabs.slice(index + 1);
    case "left":
      return state.tabs.slice(0, index);
    case "all":
      return state.tabs;
  }
}

/** Closes the tabs of the action. Closing all leaves one fresh "New Request" tab. */
export function closeTabs(state: TabsState, kind: CloseKind, id: string, makeId: MakeId): TabsState {
  if (kind === "all") return openRequestTab({ tabs: [], activeTabId: null }, {}, makeId);
  const closing = new Set(tabsClosedBy(state, kind, id).map((tab) => tab.id));
  if (closing.size === 0) return state;
  const tabs = state.tabs.filter((tab) => !closing.has(tab.id));
  let activeTabId = state.activeTabId;
  if (kind === "others") activeTabId = id;
  else if (activeTabId !== null && closing.has(activeTabId)) {
    // A single close hands over to the last tab; closing to one side keeps the clicked tab.
    activeTabId = kind === "one" ? (tabs.at(-1)?.id ?? null) : id;
  }
  return { tabs, activeTabId };
}

/** A dirty copy right after the original, with new ids and no source node, made active. */
export function duplicateTab(state: TabsState, id: string, makeId: MakeId): TabsState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return state;
  const original = state.tabs[index];
  // The request is the copy's own; what the original received is never changed in place, so the
  // copy shares it rather than hold a second copy of a body of megabytes.
  const copy: WorkbenchTab = {
    ...original,
    request: structuredClone(original.request),
    id: makeId(),
    name: `${original.name} (Copy)`,
    isDirty: true,
    // The copy's request has never been sent: the original's send keeps its own tab.
    loading: false,
  };
  copy.request.id = makeId();
  delete copy.sourceCollectionId;
  const tabs = [...state.tabs];
  tabs.splice(index + 1, 0, copy);
  return { tabs, activeTabId: copy.id };
}

/** What the tab strip shows of a tab: typing into a request's URL or body leaves it as it was. */
export interface TabSummary {
  id: string;
  type: WorkbenchTab["type"];
  name: string;
  isDirty: boolean;
  method: string;
}

export interface StripView {
  tabs: TabSummary[];
  activeTabId: string | null;
}

export function stripView(state: TabsState): StripView {
  return { activeTabId: state.activeTabId, tabs: state.tabs.map(({ id, type, name, isDirty, request }) => ({ id, type, name, isDirty, method: request.method })) };
}

export function sameStripView(a: StripView, b: StripView): boolean {
  if (a.activeTabId !== b.activeTabId || a.tabs.length !== b.tabs.length) return false;
  return a.tabs.every((tab, i) => {
    const other = b.tabs[i]!;
    return tab.id === other.id && tab.type === other.type && tab.name === other.name && tab.isDirty === other.isDirty && tab.method === other.method;
  });
}

/** What the tab menu offers for the tab at this position. */
export function tabMenuEntries(state: { tabs: readonly { id: string }[] }, id: string) {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  return {
    closeOthers: state.tabs.length > 1,
    closeRight: index >= 0 && index < state.tabs.length - 1,
    closeLeft: index > 0,
  };
}
