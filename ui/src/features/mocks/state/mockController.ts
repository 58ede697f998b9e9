// The mock servers of the whole application: their records, run states, errors and request log.
// It alone sends the mock commands; the screen reads its store and calls its operations.
import { createStore, type StoreApi } from "zustand/vanilla";
import { createFrameBatcher, type FrameBatcher } from "@/lib/stores";
import { pageMockCommands, type MockCommands } from "../api/mockCommands";
import { readLocal, SELECTED_SERVER_KEY, STORE_BACKUP_KEY, writeLocal } from "../api/localStore";
import { freePort } from "../model/freePort";
import { LiveUpdates, needsRestart } from "../model/liveUpdates";
import { appendLog } from "../model/logs";
import { newServer, type MockRoute, type MockServer } from "../model/records";
import { recordedRoute, routeToRecord } from "../model/recording";
import { StoreSaver } from "../model/saving";
import { parseStoreText } from "../model/storeText";
import type { MockLogEntry, MockServerStatus } from "../model/wire";

export interface MockFocus {
  serverId: string;
  routeId: string;
}

export interface MockState {
  loaded: boolean;
  /** Why the store could not be read, while that is so. */
  loadError: string | null;
  servers: MockServer[];
  statuses: Record<string, MockServerStatus>;
  errors: Record<string, string>;
  logs: MockLogEntry[];
  focus: MockFocus | null;
}

/** What "Mock" of the traffic screen hands over: one captured exchange. */
export interface TrafficExchange {
  method: string;
  url: string;
  host: string;
  path: string;
  status: number | null;
  responseHeaders: Record<string, string>;
  responseBody: string | null;
}

export type ServerChange = Partial<MockServer> | ((server: MockServer) => MockServer);

const errorText = (error: unknown) => (typeof error === "string" ? error : error instanceof Error ? error.message : String(error));

function without<T>(map: Record<string, T>, key: string): Record<string, T> {
  if (!(key in map)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

function originOf(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.origin === "null" ? "" : parsed.origin;
  } catch {
    return "";
  }
}

const initialState = (): MockState => ({ loaded: false, loadError: null, servers: [], statuses: {}, errors: {}, logs: [], focus: null });

export class MockController {
  readonly store: StoreApi<MockState> = createStore<MockState>(initialState);
  private opening = 0;
  private saver: StoreSaver | null = null;
  private readonly live = new LiveUpdates((id, restart) => this.applyLive(id, restart));
  private batcher: FrameBatcher<MockLogEntry> | null = null;
  private stopListening: (() => void) | null = null;

  constructor(private readonly commands: MockCommands = pageMockCommands) {}

  private get state() {
    return this.store.getState();
  }

  /** Listens to the log, loads the store and starts the servers marked for it; `close` undoes it. */
  async open(): Promise<void> {
    const opening = ++this.opening;
    const saver = new StoreSaver(this.commands.saveMockStore);
    this.saver = saver;
    const batcher = createFrameBatcher<MockLogEntry>((entries) => this.receiveLog(entries));
    this.batcher = batcher;
    this.stopListening = this.commands.onMockLog((entry) => batcher.push(entry));

    const { servers, loadError, kept } = await this.readStore();
    const statuses = await this.commands.getMockServersStatus().catch(() => [] as MockServerStatus[]);
    if (opening !== this.opening) return;
    const byId = Object.fromEntries(statuses.map((status) => [status.id, status]));
    this.store.setState({ servers, statuses: byId, loaded: true, loadError });
    if (loadError === null) saver.loaded(servers);
    else saver.loadFailed(kept);
    for (const server of servers) if (server.autoStart && !byId[server.id]) void this.start(server.id);
  }

  /** Stops listening and writes what waits to be saved. */
  close(): Promise<void> {
    this.opening += 1;
    this.stopListening?.();
    this.stopListening = null;
    this.batcher?.flush();
    this.batcher?.dispose();
    this.batcher = null;
    this.live.dispose();
    const saver = this.saver;
    this.saver = null;
    return saver?.flush() ?? Promise.resolve();
  }

  /** Writes a change still waiting for its 400 ms now (closing, restarting for an update). */
  flush(): Promise<void> {
    return this.saver?.flush() ?? Promise.resolve();
  }

  private async readStore(): Promise<{ servers: MockServer[]; loadError: string | null; kept: boolean }> {
    let text: string | null;
    try {
      text = await this.commands.loadMockStore();
    } catch (error) {
      console.error("Failed to load mock servers", error);
      return { servers: [], loadError: `The mock store could not be read: ${errorText(error)}. Changes made now are not saved, so the stored file stays as it is.`, kept: false };
    }
    if (text === null) return { servers: [], loadError: null, kept: false };
    try {
      return { servers: parseStoreText(text), loadError: null, kept: false };
    } catch (error) {
      console.error("Failed to load mock servers", error);
      const kept = writeLocal(STORE_BACKUP_KEY, text);
      const where = kept
        ? `Its text was kept in local storage under "${STORE_BACKUP_KEY}"; the file is replaced only when you change something here.`
        : "Its text could not be kept elsewhere, so changes made now are not saved and the file stays as it is.";
      return { servers: [], loadError: `The mock store could not be read: ${errorText(error)}. ${where}`, kept };
    }
  }

  private setServers(servers: MockServer[]): void {
    this.store.setState({ servers });
    this.saver?.changed(servers);
  }

  addServer = (server: MockServer): void => {
    this.setServers([...this.state.servers, server]);
  };

  updateServer = (id: string, change: ServerChange): void => {
    const before = this.state.servers.find((server) => server.id === id);
    if (!before) return;
    const after = typeof change === "function" ? change(before) : { ...before, ...change };
    this.setServers(this.state.servers.map((server) => (server.id === id ? after : server)));
    if (this.state.statuses[id]?.running) this.live.edited(id, needsRestart(before, after));
  };

  addRoute = (id: string, route: MockRoute): void => {
    this.updateServer(id, (server) => ({ ...server, routes: [...server.routes, route] }));
  };

  removeServer = (id: string): void => {
    if (this.state.statuses[id]) void this.stop(id);
    this.live.cancel(id);
    this.store.setState((state) => ({ logs: state.logs.filter((entry) => entry.serverId !== id), errors: without(state.errors, id) }));
    this.setServers(this.state.servers.filter((server) => server.id !== id));
  };

  start = async (id: string): Promise<void> => {
    const server = this.state.servers.find((each) => each.id === id);
    if (!server) return;
    this.live.cancel(id);
    try {
      const status = await this.commands.startMockServer(server);
      this.store.setState((state) => ({ statuses: { ...state.statuses, [id]: status }, errors: without(state.errors, id) }));
    } catch (error) {
      this.store.setState((state) => ({ errors: { ...state.errors, [id]: errorText(error) }, statuses: without(state.statuses, id) }));
    }
  };

  stop = async (id: string): Promise<void> => {
    this.live.cancel(id);
    try {
      await this.commands.stopMockServer(id);
    } catch {
      // The server is shown stopped either way.
    }
    this.store.setState((state) => ({ statuses: without(state.statuses, id) }));
  };

  resetState = (id: string): void => {
    this.commands.resetMockServerState(id).catch((error: unknown) => console.error("Failed to reset mock server state", error));
  };

  clearLogs = (id?: string): void => {
    this.store.setState((state) => ({ logs: id === undefined ? [] : state.logs.filter((entry) => entry.serverId !== id) }));
  };

  clearFocus = (): void => {
    this.store.setState({ focus: null });
  };

  /** "Mock" of the traffic screen: the exchange becomes a route of the shown server (or of a new one). */
  mockFromTraffic = (exchange: TrafficExchange): void => {
    const selected = readLocal(SELECTED_SERVER_KEY);
    let target = this.state.servers.find((server) => server.id === selected) ?? this.state.servers[0];
    if (!target) {
      const origin = originOf(exchange.url);
      target = newServer({ port: freePort(this.state.servers), name: exchange.host || "Recorded API", proxyTarget: origin, proxyEnabled: origin !== "" });
      this.addServer(target);
    }
    const route = recordedRoute({ ...exchange, path: exchange.path.split("?")[0] ?? "" });
    this.addRoute(target.id, route);
    this.store.setState({ focus: { serverId: target.id, routeId: route.id } });
  };

  private applyLive(id: string, restart: boolean): void {
    if (restart) {
      void this.start(id);
      return;
    }
    const server = this.state.servers.find((each) => each.id === id);
    if (server) this.commands.updateMockServer(server).catch((error: unknown) => console.error("Failed to update mock server", error));
  }

  private receiveLog(entries: MockLogEntry[]): void {
    this.store.setState((state) => ({ logs: appendLog(state.logs, entries) }));
    // One by one, so a second answer for the same path sees the route the first one added.
    for (const entry of entries) {
      const route = routeToRecord(entry, this.state.servers);
      if (route) this.addRoute(entry.serverId, route);
    }
  }
}
