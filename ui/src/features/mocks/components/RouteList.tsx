// The server's routes with a filter, the add menu and, per row, duplicate, delete and on/off.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { Copy, IconButton, Input, Menu, MenuItem, Plus, ProbedRow, Switch, Trash2, useFocusedRowKept, useLatest } from "@/ui";
import type { MockRoute, MockServer } from "../model/records";
import { duplicateRoute } from "../model/responses";
import { newCrudRoute, newHttpRoute } from "../model/starters";
import type { MockLogEntry } from "../model/wire";
import { useMocks } from "../state/MockProvider";
import parts from "./parts.module.css";
import styles from "./RouteList.module.css";

const SHORT_METHODS: Record<string, string> = { DELETE: "DEL", OPTIONS: "OPT" };

export function MethodBadge({ route }: { route: MockRoute }) {
  const label = route.kind === "crud" ? "CRUD" : route.method;
  return <span className={`${styles.method} ${parts[`method-${label}`] ?? ""}`}>{SHORT_METHODS[label] ?? label}</span>;
}

interface RouteRowProps {
  route: MockRoute;
  /** Where the row stands in a windowed list (its index and top), absent when every row is drawn. */
  index?: number;
  top?: number;
  measure?: (row: HTMLLIElement | null) => void;
  selected: boolean;
  /** Requests of this session the route answered. */
  served: number;
  onSelect(id: string): void;
  onEnable(id: string, enabled: boolean): void;
  onDuplicate(id: string): void;
  onDelete(id: string): void;
}

// Memoised with callbacks of one identity: a keystroke in one route's editor renders that row only.
const RouteRow = memo(function RouteRow({ route, index, top, measure, selected, served, onSelect, onEnable, onDuplicate, onDelete }: RouteRowProps) {
  const placed: CSSProperties | undefined = top === undefined ? undefined : { transform: `translateY(${top}px)` };
  return (
    <ProbedRow id={route.id}>
      <li
        ref={measure}
        data-index={index}
        style={placed}
        className={`${styles.row} ${placed ? styles.placed : ""} ${selected ? styles.selected : ""} ${route.enabled ? "" : styles.disabled}`}
      >
        <button type="button" className={styles.select} onClick={() => onSelect(route.id)} aria-current={selected}>
          <MethodBadge route={route} />
          <span className={styles.text}>
            <span className={styles.path}>{route.path || "/"}</span>
            {route.description && <span className={styles.description}>{route.description}</span>}
          </span>
        </button>
        {served > 0 && (
          <span className={styles.served} title="Requests served in this session">
            {served}
          </span>
        )}
        <span className={styles.hoverActions}>
          <IconButton label="Duplicate" icon={<Copy size={12} />} size="sm" onClick={() => onDuplicate(route.id)} />
          <IconButton label="Delete" icon={<Trash2 size={12} />} size="sm" onClick={() => onDelete(route.id)} />
        </span>
        <span title={route.enabled ? "Disable route" : "Enable route"}>
          <Switch aria-label={route.enabled ? "Disable route" : "Enable route"} checked={route.enabled} onCheckedChange={(enabled) => onEnable(route.id, enabled)} />
        </span>
      </li>
    </ProbedRow>
  );
});

interface RouteListProps {
  server: MockServer;
  logs: MockLogEntry[];
  selectedId: string | null;
  onSelect(id: string): void;
  onAdd(route: MockRoute): void;
  onUpdate(id: string, change: (route: MockRoute) => MockRoute): void;
  onDelete(id: string): void;
}

/** Requests per route id among one server's log entries. */
function servedCounts(logs: readonly MockLogEntry[], serverId: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const entry of logs) if (entry.serverId === serverId && entry.routeId) counts.set(entry.routeId, (counts.get(entry.routeId) ?? 0) + 1);
  return counts;
}

/** Below this many routes every row is drawn; from it on, only the rows near the view. */
const ROUTES_DRAWN_WHOLE = 60;
const ROW_ESTIMATE = 28;

/**
 * The rows to draw: all of a short list; of a long one those in view (a server of hundreds of
 * routes then costs a keystroke what a short one does), plus the row holding the focus, so it
 * keeps the focus when scrolled away.
 */
function useRouteWindow(routes: readonly MockRoute[], selectedId: string | null) {
  const windowed = routes.length >= ROUTES_DRAWN_WHOLE;
  const scroller = useRef<HTMLUListElement>(null);
  const { rangeExtractor, trackFocus } = useFocusedRowKept();
  const virtualizer = useVirtualizer({
    count: routes.length,
    enabled: windowed,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_ESTIMATE,
    getItemKey: (index) => routes[index]!.id,
    overscan: 8,
    rangeExtractor,
  });
  // A route selected elsewhere (added, opened from the log) is scrolled into view: when the
  // selection moves, not on every edit of the selected route.
  const latest = useLatest({ virtualizer, selectedIndex: routes.findIndex((route) => route.id === selectedId) });
  useEffect(() => {
    const { virtualizer: list, selectedIndex } = latest.current;
    if (windowed && selectedIndex >= 0) list.scrollToIndex(selectedIndex, { align: "auto" });
  }, [selectedId, windowed, latest]);
  return { windowed, scroller, virtualizer, trackFocus };
}

export function RouteList({ server, logs, selectedId, onSelect, onAdd, onUpdate, onDelete }: RouteListProps) {
  const { updateServer } = useMocks();
  const [filter, setFilter] = useState("");
  const needle = filter.toLowerCase();
  const routes = needle ? server.routes.filter((route) => `${route.path}\n${route.method}\n${route.description}`.toLowerCase().includes(needle)) : server.routes;
  const served = useMemo(() => servedCounts(logs, server.id), [logs, server.id]);
  const { windowed, scroller, virtualizer, trackFocus } = useRouteWindow(routes, selectedId);

  const latest = useLatest({ server, onSelect, onUpdate, onDelete, updateServer });
  const select = useCallback((id: string) => latest.current.onSelect(id), [latest]);
  const remove = useCallback((id: string) => latest.current.onDelete(id), [latest]);
  const enable = useCallback((id: string, enabled: boolean) => latest.current.onUpdate(id, (current) => ({ ...current, enabled })), [latest]);
  const duplicate = useCallback(
    (id: string) => {
      const { server: current, updateServer: update, onSelect: show } = latest.current;
      const result = duplicateRoute(current.routes, id);
      if (!result) return;
      update(current.id, (each) => ({ ...each, routes: result.routes }));
      show(result.selected);
    },
    [latest],
  );

  return (
    <nav className={styles.list} aria-label="Routes">
      <div className={styles.head}>
        <Input size="sm" placeholder="Filter routes" aria-label="Filter routes" value={filter} onChange={(event) => setFilter(event.target.value)} />
        <Menu align="end" trigger={<IconButton label="Add route" icon={<Plus size={14} />} size="sm" />}>
          <MenuItem onSelect={() => onAdd(newHttpRoute())}>
            <span className={styles.menuItem}>
              HTTP route<span className={styles.menuHint}>Respostas com regras e templates</span>
            </span>
          </MenuItem>
          <MenuItem onSelect={() => onAdd(newCrudRoute())}>
            <span className={styles.menuItem}>
              CRUD resource<span className={styles.menuHint}>REST completo com estado em memória</span>
            </span>
          </MenuItem>
        </Menu>
      </div>
      {routes.length === 0 ? (
        <p className={styles.none}>{server.routes.length > 0 ? "No routes match the filter" : "No routes yet"}</p>
      ) : (
        <ul ref={scroller} className={styles.rows} {...trackFocus}>
          {windowed && <li aria-hidden="true" className={styles.sizer} style={{ height: virtualizer.getTotalSize() }} />}
          {(windowed ? virtualizer.getVirtualItems() : routes.map((_, index) => ({ index, start: undefined }))).map(({ index, start }) => {
            const route = routes[index]!;
            return (
              <RouteRow
                key={route.id}
                route={route}
                index={windowed ? index : undefined}
                top={start}
                measure={windowed ? virtualizer.measureElement : undefined}
                selected={route.id === selectedId}
                served={served.get(route.id) ?? 0}
                onSelect={select}
                onEnable={enable}
                onDuplicate={duplicate}
                onDelete={remove}
              />
            );
          })}
        </ul>
      )}
    </nav>
  );
}
