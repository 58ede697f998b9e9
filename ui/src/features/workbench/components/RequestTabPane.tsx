import { useCallback, useMemo } from "react";
import { useStore } from "zustand";
import type { StoreApi } from "zustand/vanilla";
import { RequestEditor } from "@/features/request-editor";
import { ResponseViewer } from "@/features/response-viewer";
import { substitute, valueMap, type VariableScopeMap } from "@/features/variables";
import { isWebSocketUrl, WebSocketPanel } from "@/features/websocket";
import type { CookieRecord, KeyValuePair } from "@/features/workspace";
import { SplitHandle, SplitPane, SplitPanel } from "@/ui";
import { EDITOR_MAX_SHARE, EDITOR_MIN_SHARE, EDITOR_START_SHARE } from "../model/layout";
import type { TabsState, WorkbenchTab } from "../model/tabs";
import type { WorkbenchState } from "../state/useWorkbench";
import styles from "./HomeView.module.css";

const percent = (share: number) => `${share * 100}%`;

interface RequestTabPaneProps {
  tabId: string;
  tabsStore: StoreApi<TabsState>;
  scopes: VariableScopeMap | undefined;
  cookieJar: CookieRecord[];
  globalVariables: readonly KeyValuePair[] | undefined;
  actions: WorkbenchState["actions"];
  sideBySide: boolean;
}

type PaneProps = Omit<RequestTabPaneProps, "sideBySide">;

const tabIn = (state: TabsState, id: string): WorkbenchTab | undefined => state.tabs.find((tab) => tab.id === id);

/** The editor renders on every edit of the tab's request: it shows it. */
function TabEditor({ tabId, tabsStore, scopes, cookieJar, globalVariables, actions }: PaneProps) {
  const tab = useStore(tabsStore, (state) => tabIn(state, tabId));
  // One identity, so the editor's Save button skips the renders of a keystroke.
  const save = useCallback(() => void actions.save(), [actions]);
  if (!tab) return null;
  return (
    <RequestEditor
      request={tab.request}
      response={tab.response}
      onRequestChange={actions.changeRequest}
      onSend={actions.send}
      onCancel={actions.cancel}
      onSave={save}
      loading={tab.loading}
      cookieJar={cookieJar}
      onCookieJarChange={actions.replaceCookieJar}
      availableVariables={scopes}
      onVariableChange={actions.changeVariable}
      onVariableCreate={actions.createVariable}
      globalVariables={globalVariables}
      activeCollectionId={tab.sourceCollectionId ?? null}
    />
  );
}

const NO_RESULTS: WorkbenchTab["testResults"] = [];
const NO_EVENTS: WorkbenchTab["streamEvents"] = [];

/** The response pane reads the tab's answer and whether its URL is a WebSocket one, so typing leaves it alone. */
function TabResponse({ tabId, tabsStore, scopes }: Pick<PaneProps, "tabId" | "tabsStore" | "scopes">) {
  const values = useMemo(() => (scopes ? valueMap(scopes) : {}), [scopes]);
  const webSocket = useStore(tabsStore, (state) => {
    const tab = tabIn(state, tabId);
    return tab !== undefined && isWebSocketUrl(substitute(tab.request.url, values));
  });
  const connectionId = useStore(tabsStore, (state) => tabIn(state, tabId)?.request.id ?? "");
  const response = useStore(tabsStore, (state) => tabIn(state, tabId)?.response ?? null);
  const testResults = useStore(tabsStore, (state) => tabIn(state, tabId)?.testResults ?? NO_RESULTS);
  const streamEvents = useStore(tabsStore, (state) => tabIn(state, tabId)?.streamEvents ?? NO_EVENTS);
  const loading = useStore(tabsStore, (state) => tabIn(state, tabId)?.loading ?? false);
  if (webSocket) return <WebSocketPanel connectionId={connectionId} />;
  return <ResponseViewer response={response} testResults={testResults} streamEvents={streamEvents} loading={loading} />;
}

/**
 * A request tab: the editor over (or beside) the response pane. The split stays as dragged across
 * tabs; each tab gets its own editor and viewer. The panes read the tab themselves, so an edit
 * renders what shows it and not the split around them.
 */
export function RequestTabPane({ sideBySide, ...pane }: RequestTabPaneProps) {
  const editor = <TabEditor key={pane.tabId} {...pane} />;
  const response = <TabResponse key={pane.tabId} tabId={pane.tabId} tabsStore={pane.tabsStore} scopes={pane.scopes} />;

  if (!sideBySide)
    return (
      <div className={styles.stacked}>
        <div className={styles.half}>{editor}</div>
        <div className={`${styles.half} ${styles.responseEdge}`}>{response}</div>
      </div>
    );
  return (
    <SplitPane orientation="horizontal" className={styles.fill}>
      <SplitPanel id="editor" defaultSize={percent(EDITOR_START_SHARE)} minSize={percent(EDITOR_MIN_SHARE)} maxSize={percent(EDITOR_MAX_SHARE)}>
        {editor}
      </SplitPanel>
      <SplitHandle aria-label="Resize the editor" />
      <SplitPanel id="response">{response}</SplitPanel>
    </SplitPane>
  );
}
