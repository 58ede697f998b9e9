// The Mocks view: the server list on the left, the selected server's header and tabs on the right.
import { useEffect, useState } from "react";
import { track } from "@/features/updates";
import { ConfirmDialog, Spinner } from "@/ui";
import { readLocal, SELECTED_SERVER_KEY, writeLocal } from "../api/localStore";
import { copyServer } from "../model/copies";
import { freePort } from "../model/freePort";
import type { MockServer } from "../model/records";
import { useMocks } from "../state/MockProvider";
import { useMockImport } from "../state/useMockImport";
import { EmptyScreen } from "./EmptyScreen";
import { LogsTab } from "./LogsTab";
import { RoutesTab } from "./RoutesTab";
import { ServerHeader, type ServerTab } from "./ServerHeader";
import { ServerList } from "./ServerList";
import { SettingsTab } from "./SettingsTab";
import styles from "./MocksView.module.css";

type PendingDelete = { kind: "server" | "route"; id: string } | null;

export function MocksView() {
  const mocks = useMocks();
  const { servers, focus, clearFocus } = mocks;
  const [selectedId, setSelectedId] = useState<string | null>(() => readLocal(SELECTED_SERVER_KEY));
  const [routeId, setRouteId] = useState<string | null>(null);
  const [tab, setTab] = useState<ServerTab>("routes");
  const [busyId, setBusyId] = useState<string | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete>(null);

  const server = servers.find((each) => each.id === selectedId) ?? servers[0];

  // On a change of server only: not on every edit of the shown one.
  const shownId = server?.id;
  useEffect(() => {
    if (shownId !== undefined) writeLocal(SELECTED_SERVER_KEY, shownId);
  }, [shownId]);

  useEffect(() => {
    if (!focus) return;
    setSelectedId(focus.serverId);
    setRouteId(focus.routeId);
    setTab("routes");
    clearFocus();
  }, [focus, clearFocus]);

  const show = (created: MockServer) => {
    mocks.addServer(created);
    setSelectedId(created.id);
    setRouteId(null);
    setTab("routes");
  };
  const create = (created: MockServer, sample: boolean) => {
    show(created);
    track("mock_server_created", { sample });
  };
  const importer = useMockImport(servers, show);

  const toggle = async (id: string) => {
    setBusyId(id);
    try {
      if (mocks.statuses[id]?.running) await mocks.stop(id);
      else {
        await mocks.start(id);
        track("mock_server_started");
      }
    } finally {
      setBusyId(null);
    }
  };

  const duplicate = (original: MockServer) => {
    const copy = { ...copyServer(original), name: `${original.name} copy`, port: freePort(servers), autoStart: false };
    mocks.addServer(copy);
    setSelectedId(copy.id);
  };

  const confirmDelete = () => {
    if (!pendingDelete || !server) return;
    if (pendingDelete.kind === "route") {
      mocks.updateServer(server.id, (current) => ({ ...current, routes: current.routes.filter((route) => route.id !== pendingDelete.id) }));
    } else {
      mocks.removeServer(pendingDelete.id);
      setSelectedId(null);
    }
  };
  const deletedServer = pendingDelete?.kind === "server" ? servers.find((each) => each.id === pendingDelete.id) : undefined;

  if (!mocks.loaded) {
    return (
      <div className={styles.loading} role="status" aria-label="Loading mock servers">
        <Spinner />
      </div>
    );
  }

  return (
    <div className={styles.view}>
      <input {...importer.inputProps} />
      <ServerList
        servers={servers}
        statuses={mocks.statuses}
        errors={mocks.errors}
        selectedId={server?.id ?? null}
        onSelect={(id) => {
          setSelectedId(id);
          setRouteId(null);
        }}
        onToggle={(id) => void toggle(id)}
        onImport={importer.choose}
        onCreate={create}
      />
      <section className={styles.detail} aria-label="Mock server">
        {mocks.loadError && (
          <p className={styles.loadError} role="alert">
            {mocks.loadError}
          </p>
        )}
        {!server ? (
          <EmptyScreen servers={servers} onCreate={create} onImport={importer.choose} importError={importer.error} />
        ) : (
          <>
            <ServerHeader
              server={server}
              status={mocks.statuses[server.id]}
              error={mocks.errors[server.id]}
              busy={busyId === server.id}
              logCount={mocks.logs.filter((entry) => entry.serverId === server.id).length}
              tab={tab}
              onTab={setTab}
              onToggle={() => void toggle(server.id)}
              onReset={() => mocks.resetState(server.id)}
              importError={importer.error}
              onDismissImportError={importer.dismiss}
            />
            <div className={styles.tabBody}>
              {tab === "routes" && (
                <RoutesTab
                  key={server.id}
                  server={server}
                  status={mocks.statuses[server.id]}
                  logs={mocks.logs}
                  routeId={routeId}
                  onSelectRoute={setRouteId}
                  onDeleteRoute={(id) => setPendingDelete({ kind: "route", id })}
                />
              )}
              {tab === "logs" && (
                <LogsTab
                  server={server}
                  logs={mocks.logs}
                  onSelectRoute={setRouteId}
                  onOpenRoute={(id) => {
                    setRouteId(id);
                    setTab("routes");
                  }}
                />
              )}
              {tab === "settings" && <SettingsTab server={server} onDuplicate={() => duplicate(server)} onDelete={() => setPendingDelete({ kind: "server", id: server.id })} />}
            </div>
          </>
        )}
      </section>
      <ConfirmDialog
        open={pendingDelete !== null}
        title={pendingDelete?.kind === "route" ? "Delete route" : "Delete mock server"}
        message={pendingDelete?.kind === "route" ? "Esta rota e suas respostas serão removidas." : `"${deletedServer?.name ?? ""}" e todas as suas rotas serão removidos.`}
        confirmText="Delete"
        onConfirm={confirmDelete}
        onClose={() => setPendingDelete(null)}
      />
    </div>
  );
}
