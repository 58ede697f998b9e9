// The "Routes" tab: the route list and the editor of the selected route.
import { Button, Plus } from "@/ui";
import type { MockRoute, MockServer } from "../model/records";
import { newHttpRoute } from "../model/starters";
import type { MockLogEntry, MockServerStatus } from "../model/wire";
import { useMocks } from "../state/MockProvider";
import { RouteEditor } from "./RouteEditor";
import { RouteList } from "./RouteList";
import parts from "./parts.module.css";
import styles from "./RoutesTab.module.css";

interface RoutesTabProps {
  server: MockServer;
  status: MockServerStatus | undefined;
  logs: MockLogEntry[];
  routeId: string | null;
  onSelectRoute(id: string | null): void;
  onDeleteRoute(id: string): void;
}

export function RoutesTab({ server, status, logs, routeId, onSelectRoute, onDeleteRoute }: RoutesTabProps) {
  const { updateServer, addRoute } = useMocks();
  const route = server.routes.find((each) => each.id === routeId) ?? server.routes[0];

  const updateRoute = (id: string, change: (route: MockRoute) => MockRoute) =>
    updateServer(server.id, (current) => ({ ...current, routes: current.routes.map((each) => (each.id === id ? change(each) : each)) }));
  const add = (made: MockRoute) => {
    addRoute(server.id, made);
    onSelectRoute(made.id);
  };

  return (
    <div className={styles.routes}>
      <RouteList server={server} logs={logs} selectedId={route?.id ?? null} onSelect={onSelectRoute} onAdd={add} onUpdate={updateRoute} onDelete={onDeleteRoute} />
      <div className={styles.editor}>
        {route ? (
          <RouteEditor key={route.id} server={server} route={route} status={status} onChange={(change) => updateRoute(route.id, change)} />
        ) : (
          <div className={parts.empty}>
            <span>No routes yet</span>
            <Button size="sm" onClick={() => add(newHttpRoute())}>
              <Plus size={12} />
              Add your first route
            </Button>
          </div>
        )}
      </div>
    </div>
  );
}
