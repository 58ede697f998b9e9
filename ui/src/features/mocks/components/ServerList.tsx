// The left column: every server with its run state, and the buttons that add one.
import { Button, IconButton, Play, Plus, Square, Tooltip, Upload } from "@/ui";
import { blankServer } from "../model/starters";
import type { MockServer } from "../model/records";
import type { MockServerStatus } from "../model/wire";
import styles from "./ServerList.module.css";

interface ServerListProps {
  servers: MockServer[];
  statuses: Record<string, MockServerStatus>;
  errors: Record<string, string>;
  selectedId: string | null;
  onSelect(id: string): void;
  onToggle(id: string): void;
  onImport(): void;
  onCreate(server: MockServer, sample: boolean): void;
}

export function StatusDot({ running, error }: { running: boolean; error: string | undefined }) {
  const tone = running ? styles.running : error ? styles.failed : styles.stopped;
  return (
    <Tooltip content={error && !running ? error : running ? "Running" : "Stopped"}>
      <span className={`${styles.dot} ${tone}`} data-state={running ? "running" : error ? "failed" : "stopped"} aria-label={running ? "Running" : error ? "Failed" : "Stopped"} />
    </Tooltip>
  );
}

export function ServerList({ servers, statuses, errors, selectedId, onSelect, onToggle, onImport, onCreate }: ServerListProps) {
  return (
    <aside className={styles.list} aria-label="Mock servers">
      <div className={styles.head}>
        <h2 className={styles.title}>Mock servers</h2>
        <div className={styles.actions}>
          <IconButton label="Import (Quorvelin, OpenAPI, Mockoon)" icon={<Upload size={14} />} size="sm" onClick={onImport} />
          <IconButton label="New mock server" icon={<Plus size={14} />} size="sm" onClick={() => onCreate(blankServer(servers), false)} />
        </div>
      </div>
      {servers.length === 0 ? (
        <p className={styles.none}>No mock servers yet</p>
      ) : (
        <ul className={styles.rows}>
          {servers.map((server) => {
            const running = statuses[server.id]?.running ?? false;
            return (
              <li key={server.id} className={`${styles.row} ${server.id === selectedId ? styles.selected : ""}`}>
                <button type="button" className={styles.select} onClick={() => onSelect(server.id)} aria-current={server.id === selectedId}>
                  <StatusDot running={running} error={errors[server.id]} />
                  <span className={styles.text}>
                    <span className={styles.name}>{server.name || "Untitled"}</span>
                    <span className={styles.meta}>
                      :{server.port}
                      {server.basePath && ` ${server.basePath}`} · {server.routes.length} routes
                    </span>
                  </span>
                </button>
                <Button variant="ghost" size="sm" title={running ? "Stop" : "Start"} aria-label={running ? "Stop" : "Start"} onClick={() => onToggle(server.id)}>
                  {running ? <Square size={12} /> : <Play size={12} />}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
    </aside>
  );
}
