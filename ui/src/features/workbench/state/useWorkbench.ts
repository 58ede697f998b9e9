// The workbench's state and actions: the workspaces' working copy, the tabs, sending and saving.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";
import { addFolder, moveNode, newFolder, removeNode, subtreeIds, updateFolder, type DropPosition } from "@/features/collections";
import { useConsole } from "@/features/console";
import { cancelFromTab, sendFromTab, type ResponseRecord, type SendingTab, type StreamEvent } from "@/features/sending";
import type { TestResult } from "@/features/scripting";
import { track, updater } from "@/features/updates";
import { applyStep, secretValuesFor, stepConsoleLines, type StepResult } from "@/features/runner";
import { addGlobalVariable, buildScopeMap, updateVariableRow, valueMap } from "@/features/variables";
import { connections as webSockets, toggleConnection } from "@/features/websocket";
import { normalizeWorkspace, type CookieRecord, type DocNode, type FolderNode, type HistoryEntry, type HttpRequest, type KeyValuePair, type RequestNode, type Workspace, type WorkspaceService } from "@/features/workspace";
import { newNodeFor, saveIntoSource, savePromptFor } from "../model/saveTab";
import { unsavedQuestion } from "../model/unsavedQuestion";
import {
  activateTab,
  activeTab,
  closeTabs,
  duplicateTab,
  editDoc,
  editRequest,
  initialTabs,
  openDocTab,
  openHistoryTab,
  openNodeTab,
  openRequestTab,
  tabsClosedBy,
  updateTab,
  type CloseKind,
  type OpenRequest,
  type TabsState,
} from "../model/tabs";
import type { Dialogs } from "./useDialogs";
import { WorkspaceSync } from "./workspaceSync";

const makeId = () => crypto.randomUUID();
const NO_IDS: ReadonlySet<string> = new Set();
// Sends still work when no workspace could be loaded; what they would write goes nowhere.
const NO_WORKSPACE: Workspace = normalizeWorkspace({ id: "", name: "", description: "", lastModified: 0, membershipStatus: "owner" });

/**
 * The working copy of the screen's workspaces, made once per screen and saved as the screen ends,
 * the page goes away (reload, closed window) or an update restarts the program.
 */
function useWorkspaceSync(service: WorkspaceService, polling: boolean) {
  const [sync] = useState(() => new WorkspaceSync({ service, storage: window.localStorage, polling }));
  useEffect(() => {
    sync.resume();
    void sync.load();
    const unregister = updater.onBeforeRestart(() => sync.saveUnsaved());
    const pageGoes = () => void sync.saveUnsaved();
    window.addEventListener("pagehide", pageGoes);
    return () => {
      unregister();
      window.removeEventListener("pagehide", pageGoes);
      sync.leave();
    };
  }, [sync]);
  const snapshot = useSyncExternalStore(sync.subscribe, sync.getSnapshot);
  return { sync, snapshot };
}

export function useWorkbench(service: WorkspaceService, polling: boolean, dialogs: Dialogs) {
  const { sync, snapshot } = useWorkspaceSync(service, polling);
  const { addLog, setIsOpen: setConsoleOpen } = useConsole();
  const { confirm, prompt } = dialogs;
  // The tabs live in a store of their own: a keystroke renders the parts that show what changed
  // (they read it by selectors), not the whole workbench. Actions read the tabs as last changed,
  // ahead of the render that shows them: Send right after a burst of typing reads every key.
  const [tabsStore] = useState<StoreApi<TabsState>>(() => createStore<TabsState>(initialTabs));
  const setTabs = useCallback((change: (state: TabsState) => TabsState) => tabsStore.setState(change(tabsStore.getState()), true), [tabsStore]);

  const workspace = snapshot.workspaces.find((w) => w.id === snapshot.activeId) ?? null;

  // Every folder shows collapsed when a workspace is opened.
  const [expanded, setExpanded] = useState<{ opening: number; ids: ReadonlySet<string> }>({ opening: 0, ids: NO_IDS });
  const expandedIds = expanded.opening === snapshot.activations ? expanded.ids : NO_IDS;
  const toggleFolder = useCallback(
    (id: string) =>
      setExpanded((current) => {
        const opening = sync.getSnapshot().activations;
        const ids = new Set(current.opening === opening ? current.ids : NO_IDS);
        if (!ids.delete(id)) ids.add(id);
        return { opening, ids };
      }),
    [sync],
  );
  const activeSourceId = useStore(tabsStore, (state) => activeTab(state)?.sourceCollectionId ?? null);

  // No socket outlives its tab, and none stays open across a switch of workspace.
  const openRequestIds = useStore(tabsStore, (state) => state.tabs.flatMap((tab) => (tab.type === "request" ? [tab.request.id] : [])).join("\n"));
  useEffect(() => webSockets.prune(new Set(openRequestIds.split("\n"))), [openRequestIds]);
  useEffect(() => () => webSockets.disconnectAll(), [snapshot.activeId]);

  const changeActive = useCallback(
    (edit: (w: Workspace) => Workspace) => {
      const id = sync.getSnapshot().activeId;
      if (id !== null) sync.change(id, edit);
    },
    [sync],
  );

  const openTab = useCallback((open: OpenRequest = {}) => setTabs((s) => openRequestTab(s, open, makeId)), [setTabs]);
  const openDocument = useCallback(() => setTabs((s) => openDocTab(s, makeId)), [setTabs]);
  const activate = useCallback((id: string) => setTabs((s) => activateTab(s, id)), [setTabs]);
  const openNode = useCallback((node: RequestNode | DocNode) => setTabs((s) => openNodeTab(s, node, makeId)), [setTabs]);
  const openHistoryEntry = useCallback((entry: HistoryEntry) => setTabs((s) => openHistoryTab(s, entry, makeId)), [setTabs]);
  const duplicate = useCallback((id: string) => setTabs((s) => duplicateTab(s, id, makeId)), [setTabs]);
  const changeRequest = useCallback((request: HttpRequest) => {
    const id = tabsStore.getState().activeTabId;
    if (id !== null) setTabs((s) => editRequest(s, id, request));
  }, [tabsStore, setTabs]);
  const changeDoc = useCallback((content: string) => {
    const id = tabsStore.getState().activeTabId;
    if (id !== null) setTabs((s) => editDoc(s, id, content));
  }, [tabsStore, setTabs]);

  const close = useCallback(
    async (kind: CloseKind, id: string) => {
      const dirty = tabsClosedBy(tabsStore.getState(), kind, id).filter((tab) => tab.isDirty);
      if (dirty.length > 0 && !(await confirm(unsavedQuestion(dirty.map((tab) => tab.name), kind === "one")))) return;
      setTabs((s) => closeTabs(s, kind, id, makeId));
    },
    [confirm, tabsStore, setTabs],
  );

  /** Saves the active tab into its source node, or asks for a name and files it as a new node. */
  const save = useCallback(async () => {
    const tab = activeTab(tabsStore.getState());
    const active = sync.activeWorkspace();
    if (!tab || !active) return;
    const saved = saveIntoSource(active.collections, tab);
    if (saved) {
      sync.change(active.id, (w) => ({ ...w, collections: saved }));
      setTabs((s) => updateTab(s, tab.id, (t) => ({ ...t, isDirty: false, name: t.type === "request" ? t.request.name || t.name : t.name })));
      return;
    }
    const name = await prompt(savePromptFor(tab));
    if (name === null) return;
    const node = newNodeFor(tab, name, makeId());
    sync.change(active.id, (w) => ({ ...w, collections: [...w.collections, node] }));
    setTabs((s) =>
      updateTab(s, tab.id, (t) => ({
        ...t,
        name,
        isDirty: false,
        sourceCollectionId: node.id,
        request: t.type === "request" ? { ...t.request, name } : t.request,
      })),
    );
  }, [prompt, sync, tabsStore, setTabs]);

  // Tabs whose send runs, known at once (the loading flag shows only after the next render).
  const sending = useRef(new Set<string>());
  const send = useCallback(() => {
    const tab = activeTab(tabsStore.getState());
    const active = sync.activeWorkspace() ?? NO_WORKSPACE;
    if (!tab || tab.type !== "request" || tab.loading || sending.current.has(tab.id)) return;
    sending.current.add(tab.id);
    const patch = (change: Partial<typeof tab>) => setTabs((s) => updateTab(s, tab.id, (t) => ({ ...t, ...change })));
    const sendingTab: SendingTab = {
      begin: () => patch({ response: null, loading: true, testResults: [], streamEvents: [] }),
      appendStreamEvents: (events: StreamEvent[]) =>
        setTabs((s) => updateTab(s, tab.id, (t) => ({ ...t, streamEvents: [...t.streamEvents, ...events].slice(-5000) }))),
      finish: (response: ResponseRecord, testResults: TestResult[]) => patch({ response, testResults, loading: false }),
      stopLoading: () => patch({ loading: false }),
    };
    void sendFromTab({
      workspace: active,
      activeEnvironmentId: sync.getSnapshot().activeEnvironmentId,
      sourceNodeId: tab.sourceCollectionId ?? null,
      request: tab.request,
      tab: sendingTab,
      updateWorkspace: (id, change) => sync.change(id, change),
      log: addLog,
      connectWebSocket: (request, values) => void toggleConnection(request, values, addLog),
      deps: { track },
    }).finally(() => sending.current.delete(tab.id));
  }, [addLog, sync, tabsStore, setTabs]);

  const cancel = useCallback(() => {
    const tab = activeTab(tabsStore.getState());
    if (!tab || tab.type !== "request") return;
    cancelFromTab({ isLoading: tab.loading, requestId: tab.request.id }).catch((error) => console.error("Failed to cancel the request:", error));
  }, [tabsStore]);

  const scopes = useMemo(
    () => (workspace ? buildScopeMap(workspace, snapshot.activeEnvironmentId, activeSourceId) : undefined),
    [workspace, snapshot.activeEnvironmentId, activeSourceId],
  );

  const changeVariable = useCallback(
    (folderId: string, variableId: string, value: string) => changeActive((w) => updateVariableRow(w, folderId, variableId, value)),
    [changeActive],
  );
  const createVariable = useCallback(
    (_collectionId: string, name: string, value = "") =>
      changeActive((w) => ({ ...w, globalVariables: addGlobalVariable(w.globalVariables, name, value, makeId) })),
    [changeActive],
  );
  // For the environments dialog: activation and the saved list.
  const activateEnvironment = useCallback((id: string | null) => sync.setActiveEnvironment(id), [sync]);
  const saveEnvironments = useCallback((environments: Workspace["environments"]) => sync.saveEnvironments(environments), [sync]);
  const replaceCookieJar = useCallback((jar: CookieRecord[]) => changeActive((w) => ({ ...w, cookieJar: jar })), [changeActive]);
  const saveGlobals = useCallback((globalVariables: Workspace["globalVariables"]) => changeActive((w) => ({ ...w, globalVariables })), [changeActive]);

  /** What a folder run reads and writes: the workspace and environment it was started in, even after a switch. */
  const runnerFor = useCallback(
    (folder: FolderNode) => {
      const { activeId: workspaceId, activeEnvironmentId: environmentId } = sync.getSnapshot();
      const held = () => sync.getSnapshot().workspaces.find((w) => w.id === workspaceId) ?? NO_WORKSPACE;
      return {
        folder,
        workspaceId,
        resolveVariables: (nodeId: string) => valueMap(buildScopeMap(held(), environmentId, nodeId)),
        secretValues: (nodeId: string) => secretValuesFor(held(), environmentId, nodeId),
        onStepComplete: (step: StepResult) => {
          if (workspaceId !== null) sync.change(workspaceId, (w) => applyStep(w, environmentId, step, makeId));
          for (const line of stepConsoleLines(step)) addLog(line.level, line.message);
        },
      };
    },
    [sync, addLog],
  );

  // The tree's operations, each a change of the active workspace's collections (which saves it).
  const moveItem = useCallback(
    (draggedId: string, targetId: string | null, position: DropPosition) =>
      changeActive((w) => ({ ...w, collections: moveNode(w.collections, draggedId, targetId, position) })),
    [changeActive],
  );
  const createFolder = useCallback(
    async (parentId: string | null) => {
      const name = await prompt({ title: "New Collection", defaultValue: "New Collection", placeholder: "Enter collection name", confirmText: "Create" });
      if (name !== null) changeActive((w) => ({ ...w, collections: addFolder(w.collections, newFolder(makeId(), name), parentId) }));
    },
    [changeActive, prompt],
  );
  const deleteItem = useCallback(
    async (id: string) => {
      const message = "Are you sure you want to delete this item? This action cannot be undone.";
      if (!(await confirm({ title: "Delete Item", message, confirmText: "Delete" }))) return;
      const removed = removeNode(sync.activeWorkspace()?.collections ?? [], id).removed;
      if (!removed) return;
      changeActive((w) => ({ ...w, collections: removeNode(w.collections, id).tree }));
      // Tabs of the deleted nodes stay open, unsaved and filed nowhere, so no save lands in a node that is gone.
      const gone = new Set(subtreeIds(removed));
      setTabs((s) => ({
        ...s,
        tabs: s.tabs.map((tab) => (tab.sourceCollectionId !== undefined && gone.has(tab.sourceCollectionId) ? { ...tab, sourceCollectionId: undefined, isDirty: true } : tab)),
      }));
    },
    [changeActive, confirm, sync, setTabs],
  );
  // An imported collection arrives whole and lands at the end of the tree in one change.
  const importCollection = useCallback(
    (folder: FolderNode, format: "postman" | "openapi", notices: readonly string[] = []) => {
      track("collection_imported", { format });
      changeActive((w) => ({ ...w, collections: addFolder(w.collections, folder, null) }));
      // Shown where script messages go, opened so that the user sees what came in changed.
      for (const notice of notices) addLog("info", `[Import] ${notice}`);
      if (notices.length > 0) setConsoleOpen(true);
    },
    [changeActive, addLog, setConsoleOpen],
  );
  const saveFolder = useCallback(
    (id: string, name: string, variables: KeyValuePair[]) => changeActive((w) => ({ ...w, collections: updateFolder(w.collections, id, name, variables) })),
    [changeActive],
  );

  const dirtyTabNames = useCallback(() => tabsStore.getState().tabs.filter((tab) => tab.isDirty).map((tab) => tab.name), [tabsStore]);

  const actions = useMemo(
    () => ({ toggleFolder, openNode, openHistoryEntry, openTab, openDocument, activate, duplicate, changeRequest, changeDoc, close, save, send, cancel, changeVariable, createVariable, replaceCookieJar, activateEnvironment, saveEnvironments, moveItem, createFolder, deleteItem, importCollection, saveFolder, saveGlobals, runnerFor }),
    [toggleFolder, openNode, openHistoryEntry, openTab, openDocument, activate, duplicate, changeRequest, changeDoc, close, save, send, cancel, changeVariable, createVariable, replaceCookieJar, activateEnvironment, saveEnvironments, moveItem, createFolder, deleteItem, importCollection, saveFolder, saveGlobals, runnerFor],
  );

  return {
    sync,
    snapshot,
    workspace,
    /** The tabs; read them with selectors (useStore), so only what shows a change renders. */
    tabsStore,
    scopes,
    expandedIds,
    actions,
    dirtyTabNames,
  };
}

export type WorkbenchState = ReturnType<typeof useWorkbench>;
