// The selected server's header: start and stop, its name and state, its addresses and the tabs.
import { Button, Play, RefreshCw, Spinner, Square, Tab, TabList, Tabs, X } from "@/ui";
import { baseAddress } from "../model/addresses";
import type { MockServer } from "../model/records";
import type { MockServerStatus } from "../model/wire";
import { CopyButton } from "./CopyButton";
import styles from "./ServerHeader.module.css";

export type ServerTab = "routes" | "logs" | "settings";

interface ServerHeaderProps {
  server: MockServer;
  status: MockServerStatus | undefined;
  error: string | undefined;
  busy: boolean;
  logCount: number;
  tab: ServerTab;
  onTab(tab: ServerTab): void;
  onToggle(): void;
  onReset(): void;
  importError: string | null;
  onDismissImportError(): void;
}

const count = (n: number) => (n > 0 ? n : undefined);

export function ServerHeader({ server, status, error, busy, logCount, tab, onTab, onToggle, onReset, importError, onDismissImportError }: ServerHeaderProps) {
  const running = status?.running ?? false;
  const address = baseAddress(server, status);
  return (
    <>
      <header className={styles.header}>
        <Button variant={running ? "outline" : "default"} size="sm" onClick={onToggle} disabled={busy} aria-busy={busy}>
          {busy ? <Spinner /> : running ? <Square size={12} /> : <Play size={12} />}
          {running ? "Stop" : "Start"}
        </Button>
        <div className={styles.identity}>
          <span className={styles.name}>{server.name || "Untitled"}</span>
          {error && !running ? (
            <span className={styles.error} title={error}>
              {error}
            </span>
          ) : (
            <span className={running ? styles.running : styles.stopped}>{running ? "Running · alterações aplicadas ao vivo" : "Stopped"}</span>
          )}
        </div>
        <CopyButton text={address} title="Copy base URL">
          <span className={styles.address}>{address}</span>
        </CopyButton>
        {status?.lanUrl && (
          <CopyButton text={status.lanUrl} title="URL na rede local">
            <span className={styles.address}>{status.lanUrl}</span>
          </CopyButton>
        )}
        <span className={styles.spacer} />
        <Button variant="ghost" size="sm" title="Reset state: dados CRUD e contadores sequenciais" disabled={!running} onClick={onReset}>
          <RefreshCw size={12} />
          Reset state
        </Button>
        <Tabs value={tab} onValueChange={(value) => onTab(value as ServerTab)}>
          <TabList aria-label="Mock server">
            <Tab value="routes" count={count(server.routes.length)}>
              Routes
            </Tab>
            <Tab value="logs" count={count(logCount)}>
              Logs
            </Tab>
            <Tab value="settings">Settings</Tab>
          </TabList>
        </Tabs>
      </header>
      {importError && (
        <div className={styles.importError} role="alert">
          <span>{importError}</span>
          <Button variant="ghost" size="sm" onClick={onDismissImportError}>
            <X size={12} />
            dismiss
          </Button>
        </div>
      )}
    </>
  );
}
