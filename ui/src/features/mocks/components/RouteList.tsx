// The server's routes with a filter, the add menu and, per row, duplicate, delete and on/off.
import { useState } from "react";
import { Copy, IconButton, Input, Menu, MenuItem, Plus, Switch, Trash2 } from "@/ui";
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

interface RouteListProps {
  server: MockServer;
  logs: MockLogEntry[];
  selectedId: string | null;
  onSelect(id: string): void;
  onAdd(route: MockRoute): void;
  onUpdate(id: string, change: (route: MockRoute) => MockRoute): void;
  onDelete(id: string): void;
}

export function RouteList({ server, logs, selectedId, onSelect, onAdd, onUpdate, onDelete }: RouteListProps) {
  const { updateServer } = useMocks();
  const [filter, setFilter] = useState("");
  const needle = filter.toLowerCase();
  const routes = server.routes.filter((route) => `${route.path}\n${route.method}\n${route.description}`.toLowerCase().includes(needle));
  const served = (id: string) => logs.filter((entry) => entry.serverId === server.id && entry.routeId === id).length;

  const duplicate = (id: string) => {
    const result = duplicateRoute(server.routes, id);
    if (!result) return;
    updateServer(server.id, (current) => ({ ...current, routes: result.routes }));
    onSelect(result.selected);
  };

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
        <ul className={styles.rows}>
          {routes.map((route) => {
            const count = served(route.id);
            return (
              <li key={route.id} className={`${styles.row} ${route.id === selectedId ? styles.selected : ""} ${route.enabled ? "" : styles.disabled}`}>
                <button type="button" className={styles.select} onClick={() => onSelect(route.id)} aria-current={route.id === selectedId}>
                  <MethodBadge route={route} />
                  <span className={styles.text}>
                    <span className={styles.path}>{route.path || "/"}</span>
                    {route.description && <span className={styles.description}>{route.description}</span>}
                  </span>
                </button>
                {count > 0 && (
                  <span className={styles.served} title="Requests served in this session">
                    {count}
                  </span>
                )}
                <span className={styles.hoverActions}>
                  <IconButton label="Duplicate" icon={<Copy size={12} />} size="sm" onClick={() => duplicate(route.id)} />
                  <IconButton label="Delete" icon={<Trash2 size={12} />} size="sm" onClick={() => onDelete(route.id)} />
                </span>
                <span title={route.enabled ? "Disable route" : "Enable route"}>
                  <Switch aria-label={route.enabled ? "Disable route" : "Enable route"} checked={route.enabled} onCheckedChange={(enabled) => onUpdate(route.id, (current) => ({ ...current, enabled }))} />
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </nav>
  );
}
