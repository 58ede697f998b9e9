import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { CollectionSidebar, type CollectionSidebarProps } from "@/features/collections";
import { ConsolePanel } from "@/features/console";
import { MarkdownDocumentEditor } from "@/features/documents";
import { useStoreSelection } from "@/lib/stores";
import { SplitHandle, SplitPane, SplitPanel } from "@/ui";
import { SIDE_BY_SIDE_MIN_WIDTH, SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH, SIDEBAR_START_WIDTH } from "../model/layout";
import type { StartAction } from "../model/shortcuts";
import { activeTab, sameStripView, stripView } from "../model/tabs";
import type { WorkbenchState } from "../state/useWorkbench";
import { RequestTabPane } from "./RequestTabPane";
import { StartPage } from "./StartPage";
import { TabStrip } from "./TabStrip";
import styles from "./HomeView.module.css";

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const measure = () => setWidth(window.innerWidth);
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, []);
  return width;
}

interface HomeViewProps {
  state: WorkbenchState;
  sidebar: Omit<CollectionSidebarProps, "width">;
  onStartAction(action: StartAction): void;
}

type HomeProps = Pick<WorkbenchState, "tabsStore" | "actions">;

/** The tab strip, rendered when what it shows of the tabs changes (not on every keystroke in one). */
function OpenTabs({ tabsStore, actions }: HomeProps) {
  const view = useStoreSelection(tabsStore, stripView, sameStripView);
  return <TabStrip state={view} onActivate={actions.activate} onNew={() => actions.openTab()} onClose={(kind, id) => void actions.close(kind, id)} onDuplicate={actions.duplicate} />;
}

/** A document tab's editor, rendered on the edits of that tab. */
function DocTab({ tabsStore, actions }: HomeProps) {
  const tab = useStore(tabsStore, activeTab);
  if (!tab) return null;
  return <MarkdownDocumentEditor content={tab.docContent ?? ""} onChange={actions.changeDoc} onSave={() => void actions.save()} name={tab.name} />;
}

/**
 * The active tab: a request's editor and response, or a document's editor; the start page with
 * none. It reads only which tab is active, so an edit renders the pane that shows it.
 */
function ActiveTab({ state, sideBySide, onStartAction }: { state: WorkbenchState; sideBySide: boolean; onStartAction(action: StartAction): void }) {
  const { tabsStore, actions, workspace, scopes } = state;
  const id = useStore(tabsStore, (tabs) => activeTab(tabs)?.id ?? null);
  const kind = useStore(tabsStore, (tabs) => activeTab(tabs)?.type ?? null);
  if (id === null) return <StartPage onAction={onStartAction} />;
  if (kind === "doc") return <DocTab tabsStore={tabsStore} actions={actions} />;
  return <RequestTabPane tabId={id} tabsStore={tabsStore} scopes={scopes} cookieJar={workspace?.cookieJar ?? []} globalVariables={workspace?.globalVariables} actions={actions} sideBySide={sideBySide} />;
}

/** The request workbench: the collection sidebar, the tab strip and the active tab, the console over the bottom. */
export function HomeView({ state, sidebar, onStartAction }: HomeViewProps) {
  const sideBySide = useWindowWidth() >= SIDE_BY_SIDE_MIN_WIDTH;
  return (
    <div className={styles.home}>
      <SplitPane orientation="horizontal" className={styles.fill}>
        <SplitPanel id="sidebar" defaultSize={SIDEBAR_START_WIDTH} minSize={SIDEBAR_MIN_WIDTH} maxSize={SIDEBAR_MAX_WIDTH} keepPixelSize className={styles.sidebar}>
          <CollectionSidebar {...sidebar} width={SIDEBAR_START_WIDTH} />
        </SplitPanel>
        <SplitHandle aria-label="Resize the sidebar" />
        <SplitPanel id="main">
          <div className={styles.main}>
            <OpenTabs tabsStore={state.tabsStore} actions={state.actions} />
            <div className={styles.content}>
              <ActiveTab state={state} sideBySide={sideBySide} onStartAction={onStartAction} />
            </div>
          </div>
        </SplitPanel>
      </SplitPane>
      <ConsolePanel />
    </div>
  );
}
