import { RequestEditor } from "@/features/request-editor";
import { ResponseViewer } from "@/features/response-viewer";
import { substitute, valueMap, type VariableScopeMap } from "@/features/variables";
import { isWebSocketUrl, WebSocketPanel } from "@/features/websocket";
import type { CookieRecord, KeyValuePair } from "@/features/workspace";
import { SplitHandle, SplitPane, SplitPanel } from "@/ui";
import { EDITOR_MAX_SHARE, EDITOR_MIN_SHARE, EDITOR_START_SHARE } from "../model/layout";
import type { WorkbenchTab } from "../model/tabs";
import type { WorkbenchState } from "../state/useWorkbench";
import styles from "./HomeView.module.css";

const percent = (share: number) => `${share * 100}%`;

interface RequestTabPaneProps {
  tab: WorkbenchTab;
  scopes: VariableScopeMap | undefined;
  cookieJar: CookieRecord[];
  globalVariables: readonly KeyValuePair[] | undefined;
  actions: WorkbenchState["actions"];
  sideBySide: boolean;
}

/** A request tab: the editor over (or beside) the response pane. The split stays as dragged across tabs; each tab gets its own editor and viewer. */
export function RequestTabPane({ tab, scopes, cookieJar, globalVariables, actions, sideBySide }: RequestTabPaneProps) {
  const resolvedUrl = substitute(tab.request.url, scopes ? valueMap(scopes) : {});
  const editor = (
    <RequestEditor
      key={tab.id}
      request={tab.request}
      response={tab.response}
      onRequestChange={actions.changeRequest}
      onSend={actions.send}
      onCancel={actions.cancel}
      onSave={() => void actions.save()}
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
  const response = isWebSocketUrl(resolvedUrl) ? (
    <WebSocketPanel key={tab.id} connectionId={tab.request.id} />
  ) : (
    <ResponseViewer key={tab.id} response={tab.response} testResults={tab.testResults} streamEvents={tab.streamEvents} loading={tab.loading} />
  );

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
