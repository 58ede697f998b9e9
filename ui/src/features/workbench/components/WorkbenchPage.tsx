import { useEffect, useMemo, useState } from "react";
import { apiRequest, useAuth } from "@/features/auth";
import { FolderSettingsDialog } from "@/features/collections";
import { useConsole } from "@/features/console";
import { CookieManagerDialog } from "@/features/cookies";
import { EnvironmentsDialog, GlobalVariablesDialog } from "@/features/environments";
import { ImportCollectionDialog } from "@/features/import";
import { MocksView, useMocks } from "@/features/mocks";
import { RunnerDialog } from "@/features/runner";
import { editorRequest, TrafficView, type SessionDetail } from "@/features/traffic";
import { runAutomaticInstall } from "@/features/updates";
import { CloudWorkspaceService, GuestWorkspaceStore, type FolderNode, type WorkspaceService } from "@/features/workspace";
import { WorkspacesView } from "@/features/workspaces";
import { appVersion } from "@/lib/bridge/shell";
import { environmentLabel } from "../model/environmentLabel";
import { isMacPlatform, shortcutAction, type ShortcutAction } from "../model/shortcuts";
import type { WorkbenchView } from "../model/views";
import { useDialogs } from "../state/useDialogs";
import { useLeaveGuard } from "../state/useLeaveGuard";
import { useWindowCloseGuard } from "../state/useWindowCloseGuard";
import { useWorkbench } from "../state/useWorkbench";
import { workspaceActions } from "../state/workspaceActions";
import { HomeView } from "./HomeView";
import { TitleBar } from "./TitleBar";
import styles from "./WorkbenchPage.module.css";

function useVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    appVersion()
      .then(setVersion)
      .catch((error) => console.error("Failed to read the app version:", error));
  }, []);
  return version;
}

/** The screen of "/": title bar, views, tabs, and the working copy of the active workspace. */
export function WorkbenchPage() {
  const { isGuest, user } = useAuth();
  // One service per screen: the guest store for a guest, the cloud otherwise.
  const [service] = useState<WorkspaceService>(() => (isGuest ? new GuestWorkspaceStore(window.localStorage) : new CloudWorkspaceService(apiRequest)));
  const dialogs = useDialogs();
  const state = useWorkbench(service, !isGuest, dialogs);
  const { snapshot, workspace, actions, sync } = state;
  const beforeSignOut = useLeaveGuard(state.dirtyTabNames, dialogs.confirm, sync);
  useWindowCloseGuard(state.dirtyTabNames, dialogs.confirm);
  const consoleStore = useConsole();
  const version = useVersion();
  const [view, setView] = useState<WorkbenchView>("app");
  const { mockFromTraffic } = useMocks();
  const sendToEditor = (detail: SessionDetail) => {
    const request = editorRequest(detail);
    actions.openTab({ request, name: request.name });
    setView("app");
  };
  const mockResponse = (detail: SessionDetail) => {
    mockFromTraffic(detail);
    setView("mocks");
  };
  const [editedFolder, setEditedFolder] = useState<FolderNode | null>(null);

  const { alert } = dialogs;
  useEffect(() => {
    if (snapshot.loadError !== null) void alert("Error", `Could not load the workspaces: ${snapshot.loadError}`);
  }, [snapshot.loadError, alert]);
  // Each time the workbench opens. A second opening while the first one's install runs leaves it to that one,
  // which reports on this same screen.
  useEffect(() => {
    void runAutomaticInstall().then((outcome) => {
      if (outcome === "failed") void alert("Update Failed", "Could not install the update.");
    });
  }, [alert]);

  const workspaceControls = useMemo(() => workspaceActions(sync, service, alert, user?.id, () => setView("app")), [sync, service, alert, user?.id]);

  // The title bar's dialogs and the folder runner; each mounts fresh at every opening.
  const [openDialog, setOpenDialog] = useState<"environments" | "globals" | "cookies" | "import" | null>(null);
  const [run, setRun] = useState<ReturnType<typeof actions.runnerFor> | null>(null);
  const closeDialog = () => setOpenDialog(null);

  const runAction = (action: ShortcutAction) => {
    if (action === "send" || action === "save") {
      if (view === "app") void (action === "send" ? actions.send() : actions.save());
      return;
    }
    setView("app");
    if (action === "newRequest") actions.openTab();
    else if (action === "newDocument") actions.openDocument();
    else if (action === "importCollection") setOpenDialog("import");
    else setOpenDialog("environments");
  };

  useEffect(() => {
    const mac = isMacPlatform(navigator.userAgent);
    // Seen before the fields (the code editors take ⌘↵ for themselves); not while a dialog asks.
    const onKey = (event: KeyboardEvent) => {
      const action = shortcutAction(event, mac);
      if (!action || (event.target instanceof Element && event.target.closest('[role="dialog"]'))) return;
      // A field that sends by ⌘↵ itself (the WebSocket composer) keeps the keys.
      if (action === "send" && event.target instanceof Element && event.target.closest("[data-own-send-key]")) return;
      event.preventDefault();
      event.stopPropagation();
      runAction(action);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  });

  const sidebar = useMemo(
    () => ({
      history: workspace?.history ?? [],
      collections: workspace?.collections ?? [],
      expandedIds: state.expandedIds,
      onSelectHistory: actions.openHistoryEntry,
      onSelectCollectionRequest: actions.openNode,
      onNew: () => actions.openTab(),
      onNewDoc: actions.openDocument,
      onImport: () => setOpenDialog("import"),
      onToggleFolder: actions.toggleFolder,
      onMoveItem: actions.moveItem,
      onCreateFolder: (parentId: string | null) => void actions.createFolder(parentId),
      onDeleteCollectionItem: (id: string) => void actions.deleteItem(id),
      onEditFolder: setEditedFolder,
      onRunFolder: (folder: FolderNode) => setRun(actions.runnerFor(folder)),
    }),
    [workspace, actions, state.expandedIds],
  );

  const enabledGlobals = workspace?.globalVariables.filter((row) => row.enabled).length ?? 0;
  const env = environmentLabel(workspace?.environments ?? [], snapshot.activeEnvironmentId);

  return (
    <div className={styles.workbench}>
      <TitleBar
        view={view}
        onViewChange={setView}
        version={version}
        workspace={workspace}
        saveState={snapshot.saveState}
        enabledGlobals={enabledGlobals}
        environmentLabel={env.label}
        environmentActive={env.active}
        onOpenGlobals={() => setOpenDialog("globals")}
        onOpenEnvironments={() => setOpenDialog("environments")}
        onOpenCookies={() => setOpenDialog("cookies")}
        consoleOpen={consoleStore.isOpen}
        onToggleConsole={() => consoleStore.setIsOpen(!consoleStore.isOpen)}
        onBeforeSignOut={beforeSignOut}
      />
      <main className={styles.body}>
        {/* Home stays mounted behind the other views, so its tabs, split and panes are as left. */}
        <div className={styles.view} hidden={view !== "app"}>
          <HomeView state={state} sidebar={sidebar} onStartAction={runAction} />
        </div>
        {view === "workspaces" && (
          <WorkspacesView workspaces={snapshot.workspaces} activeWorkspaceId={snapshot.activeId} actions={workspaceControls} />
        )}
        {view === "traffic" && <TrafficView onSendToEditor={sendToEditor} onMockResponse={mockResponse} />}
        {view === "mocks" && <MocksView />}
      </main>
      <FolderSettingsDialog folder={editedFolder} onSave={actions.saveFolder} onClose={() => setEditedFolder(null)} />
      <EnvironmentsDialog
        isOpen={openDialog === "environments"}
        onClose={closeDialog}
        environments={workspace?.environments ?? []}
        activeEnvironmentId={snapshot.activeEnvironmentId}
        onActivate={actions.activateEnvironment}
        onSave={actions.saveEnvironments}
      />
      <GlobalVariablesDialog isOpen={openDialog === "globals"} onClose={closeDialog} variables={workspace?.globalVariables ?? []} onSave={actions.saveGlobals} />
      <ImportCollectionDialog isOpen={openDialog === "import"} onClose={closeDialog} onImport={actions.importCollection} />
      <CookieManagerDialog isOpen={openDialog === "cookies"} onClose={closeDialog} cookies={workspace?.cookieJar ?? []} onUpdateCookies={actions.replaceCookieJar} />
      {run && (
        <RunnerDialog
          {...run}
          cookieJar={snapshot.workspaces.find((w) => w.id === run.workspaceId)?.cookieJar ?? []}
          onClose={() => setRun(null)}
        />
      )}
      {dialogs.element}
    </div>
  );
}
