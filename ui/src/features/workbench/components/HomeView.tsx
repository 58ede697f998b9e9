import { useEffect, useState } from "react";
import { CollectionSidebar, type CollectionSidebarProps } from "@/features/collections";
import { ConsolePanel } from "@/features/console";
import { MarkdownDocumentEditor } from "@/features/documents";
import { SplitHandle, SplitPane, SplitPanel } from "@/ui";
import { SIDE_BY_SIDE_MIN_WIDTH, SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH, SIDEBAR_START_WIDTH } from "../model/layout";
import type { StartAction } from "../model/shortcuts";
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

/** The request workbench: the collection sidebar, the tab strip and the active tab, the console over the bottom. */
export function HomeView({ state, sidebar, onStartAction }: HomeViewProps) {
  const { tabs, activeTab, actions, workspace, scopes } = state;
  const sideBySide = useWindowWidth() >= SIDE_BY_SIDE_MIN_WIDTH;

  let content;
  if (!activeTab) content = <StartPage onAction={onStartAction} />;
  else if (activeTab.type === "doc")
    content = <MarkdownDocumentEditor content={activeTab.docContent ?? ""} onChange={actions.changeDoc} onSave={() => void actions.save()} name={activeTab.name} />;
  else
    content = (
      <RequestTabPane tab={activeTab} scopes={scopes} cookieJar={workspace?.cookieJar ?? []} globalVariables={workspace?.globalVariables} actions={actions} sideBySide={sideBySide} />
    );

  return (
    <div className={styles.home}>
      <SplitPane orientation="horizontal" className={styles.fill}>
        <SplitPanel id="sidebar" defaultSize={SIDEBAR_START_WIDTH} minSize={SIDEBAR_MIN_WIDTH} maxSize={SIDEBAR_MAX_WIDTH} keepPixelSize className={styles.sidebar}>
          <CollectionSidebar {...sidebar} width={SIDEBAR_START_WIDTH} />
        </SplitPanel>
        <SplitHandle aria-label="Resize the sidebar" />
        <SplitPanel id="main">
          <div className={styles.main}>
            <TabStrip state={tabs} onActivate={actions.activate} onNew={() => actions.openTab()} onClose={(kind, id) => void actions.close(kind, id)} onDuplicate={actions.duplicate} />
            <div className={styles.content}>{content}</div>
          </div>
        </SplitPanel>
      </SplitPane>
      <ConsolePanel />
    </div>
  );
}
