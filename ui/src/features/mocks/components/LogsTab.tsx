// The requests a server answered, newest first, with the detail of one. Everything shown here
// came from outside and is drawn as text only.
import { useMemo, useState } from "react";
import { Button, Check, Input, Trash2, VirtualList } from "@/ui";
import { indentedWhenJson } from "../model/format";
import { sortedHeaders, sourceOf, timeOfDay, visibleEntries } from "../model/logs";
import type { MockServer } from "../model/records";
import { newRoute } from "../model/records";
import { normalisedMethod, recordedRoute, relativePath } from "../model/recording";
import type { MockLogEntry } from "../model/wire";
import { useMocks } from "../state/MockProvider";
import { useFlag } from "../state/useFlag";
import parts from "./parts.module.css";
import styles from "./LogsTab.module.css";

function HeaderTable({ headers }: { headers: Record<string, string> }) {
  const rows = sortedHeaders(headers);
  if (rows.length === 0) return <p className={parts.hint}>No headers</p>;
  return (
    <table className={styles.headers}>
      <tbody>
        {rows.map(([name, value]) => (
          <tr key={name}>
            <th scope="row">{name}</th>
            <td>{value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function routeFromEntry(entry: MockLogEntry, server: MockServer) {
  if (entry.outcome === "proxied") return recordedRoute({ ...entry, basePath: server.basePath });
  return newRoute({ method: normalisedMethod(entry.method || "GET"), path: relativePath(entry.path, server.basePath) });
}

interface RouteCallbacks {
  /** Shows the route on the "Routes" tab. */
  onOpenRoute(id: string): void;
  /** Makes the route the selected one, staying here. */
  onSelectRoute(id: string): void;
}

function EntryDetail({ entry, server, onOpenRoute, onSelectRoute }: { entry: MockLogEntry; server: MockServer } & RouteCallbacks) {
  const { addRoute } = useMocks();
  const [created, markCreated] = useFlag(1500);
  const route = server.routes.find((each) => each.id === entry.routeId);
  const proxied = entry.outcome === "proxied";
  const create = () => {
    const made = routeFromEntry(entry, server);
    addRoute(server.id, made);
    onSelectRoute(made.id);
    markCreated();
  };
  return (
    <aside className={styles.detail} aria-label="Request detail">
      <div className={styles.detailHead}>
        <span className={`${parts.mono} ${parts[`method-${entry.method}`] ?? ""}`}>{entry.method}</span>
        <span className={`${parts.mono} ${styles.path}`}>{entry.path}</span>
        <span className={parts.mono}>{entry.status}</span>
      </div>
      {route ? (
        <Button variant="outline" size="sm" className={styles.routeButton} onClick={() => onOpenRoute(route.id)}>
          Open route {route.path}
        </Button>
      ) : (
        <Button variant="outline" size="sm" className={styles.routeButton} onClick={create} title={proxied ? "Grava a resposta real como uma rota mock" : "Cria uma rota para este método e path"}>
          {created && <Check size={12} />}
          {proxied ? "Save response as mock" : "Create route"}
        </Button>
      )}
      <p className={parts.hint}>
        {entry.remoteAddr} · {entry.durationMs}ms
      </p>
      <h4 className={styles.detailTitle}>Request headers</h4>
      <HeaderTable headers={entry.requestHeaders} />
      {entry.requestBody && (
        <>
          <h4 className={styles.detailTitle}>Request body</h4>
          <pre className={styles.body}>{indentedWhenJson(entry.requestBody)}</pre>
        </>
      )}
      <h4 className={styles.detailTitle}>Response headers</h4>
      <HeaderTable headers={entry.responseHeaders} />
      <h4 className={styles.detailTitle}>Response body</h4>
      {entry.outcome === "fault" ? (
        <p className={parts.hint}>Connection dropped (simulated fault)</p>
      ) : entry.responseBody ? (
        <pre className={styles.body}>{indentedWhenJson(entry.responseBody)}</pre>
      ) : (
        <p className={parts.hint}>Empty</p>
      )}
    </aside>
  );
}

const ROW_HEIGHT = 29;

function LogRow({ entry }: { entry: MockLogEntry }) {
  const source = sourceOf(entry.outcome);
  return (
    <div className={styles.line} data-testid="mock-log-row">
      <span>{timeOfDay(entry.timestamp)}</span>
      <span className={parts[`method-${entry.method}`]}>{entry.method}</span>
      <span className={styles.pathCell}>
        {entry.path}
        {entry.query && `?${entry.query}`}
      </span>
      <span>{entry.status}</span>
      <span>
        <span className={`${styles.source} ${styles[`source-${source.tone}`]}`}>{source.label}</span>
      </span>
      <span>{entry.durationMs}ms</span>
    </div>
  );
}

export function LogsTab({ server, logs, onOpenRoute, onSelectRoute }: { server: MockServer; logs: MockLogEntry[] } & RouteCallbacks) {
  const { clearLogs } = useMocks();
  const [text, setText] = useState("");
  const [unmatchedOnly, setUnmatchedOnly] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const entries = useMemo(() => visibleEntries(logs, server.id, { text, unmatchedOnly }), [logs, server.id, text, unmatchedOnly]);
  const total = logs.filter((entry) => entry.serverId === server.id).length;
  const selectedIndex = entries.findIndex((entry) => entry.id === selectedId);
  const selected = entries[selectedIndex];

  return (
    <div className={styles.logs}>
      <div className={styles.main}>
        <div className={styles.toolbar}>
          <Input size="sm" className={styles.filter} placeholder="Filter by method, path, status" aria-label="Filter by method, path, status" value={text} onChange={(event) => setText(event.target.value)} />
          <Button variant={unmatchedOnly ? "secondary" : "ghost"} size="sm" aria-pressed={unmatchedOnly} title="Show only requests that did not hit a mock route" onClick={() => setUnmatchedOnly(!unmatchedOnly)}>
            Unmatched only
          </Button>
          <span className={styles.count}>{total} requests</span>
          <Button variant="ghost" size="sm" title="Clear log" onClick={() => clearLogs(server.id)}>
            <Trash2 size={12} />
            Clear
          </Button>
        </div>
        {entries.length === 0 ? (
          <div className={parts.empty}>
            <strong>Waiting for requests</strong>
            <span>Every request served by this mock server shows up here in real time.</span>
          </div>
        ) : (
          <div className={styles.table}>
            <div className={`${styles.line} ${styles.heading}`} aria-hidden="true">
              <span>Time</span>
              <span>Method</span>
              <span>Path</span>
              <span>Status</span>
              <span>Source</span>
              <span>Time</span>
            </div>
            {/* Only the rows in view are drawn: a busy server logs a thousand entries in no time.
                Rows are kept by position, so a burst of new entries fills the drawn rows anew
                instead of replacing each of them. */}
            <VirtualList
              aria-label="Requests"
              className={styles.rows}
              count={entries.length}
              estimateSize={ROW_HEIGHT}
              fixedSize
              activeIndex={selectedIndex}
              onActiveIndexChange={(index) => setSelectedId(entries[index]?.id ?? null)}
              renderItem={(index) => <LogRow entry={entries[index]!} />}
            />
          </div>
        )}
      </div>
      {selected && <EntryDetail entry={selected} server={server} onOpenRoute={onOpenRoute} onSelectRoute={onSelectRoute} />}
    </div>
  );
}
