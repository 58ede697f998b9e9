// Every WebSocket connection of the application, by connection id (the request id of its tab).
// Events arrive on one "ws-event" subscription and reach the store in one batch per frame.
import { createStore, type StoreApi } from "zustand/vanilla";
import { createFrameBatcher, nextFrameOrTimer, type Scheduler } from "@/lib/stores/frameBatcher";
import { pageWsBridge, readWsEvent, WS_EVENT, wsConnect, wsDisconnect, wsSend, type WsBridge, type WsEventPayload } from "../api/wsBridge";
import type { WsHeader } from "../model/handshake";
import { appendCapped, IDLE_CONNECTION, isLive, statusAfter, type WsConnectionState, type WsKind, type WsLogEntry } from "../model/wsLog";

export interface ConnectionsState {
  connections: Readonly<Record<string, WsConnectionState>>;
}

export interface ConnectionStoreOptions {
  bridge?: WsBridge;
  schedule?: Scheduler;
  now?: () => number;
}

const rejectionText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createConnectionStore({ bridge = pageWsBridge, schedule = nextFrameOrTimer, now = Date.now }: ConnectionStoreOptions = {}) {
  const store: StoreApi<ConnectionsState> = createStore<ConnectionsState>(() => ({ connections: {} }));
  let seq = 0;
  let subscription: Promise<unknown> | null = null;
  // The latest connect per id: the refusal of an older one (cut short by a newer) is not this one's.
  const attempts = new Map<string, number>();

  const entry = (kind: WsKind, data: string): WsLogEntry => ({ seq: ++seq, at: now(), kind, data });

  const applyEvents = (events: WsEventPayload[]) => {
    const connections = { ...store.getState().connections };
    for (const event of events) {
      const current = connections[event.connectionId] ?? IDLE_CONNECTION;
      connections[event.connectionId] = {
        status: statusAfter(current.status, event.kind),
        log: appendCapped(current.log, [entry(event.kind, event.data)]),
      };
    }
    store.setState({ connections });
  };
  const batcher = createFrameBatcher(applyEvents, schedule);

  /** Writes one connection's state; queued events go first so the order holds. */
  const write = (id: string, change: (state: WsConnectionState) => WsConnectionState) => {
    batcher.flush();
    const { connections } = store.getState();
    store.setState({ connections: { ...connections, [id]: change(connections[id] ?? IDLE_CONNECTION) } });
  };
  const appendError = (id: string, error: unknown) =>
    write(id, (state) => ({ ...state, log: appendCapped(state.log, [entry("error", rejectionText(error))]) }));

  // Once for the application's lifetime; a failed subscription is not tried again.
  const subscribe = () =>
    (subscription ??= bridge
      .listen(WS_EVENT, ({ payload }) => {
        const event = readWsEvent(payload);
        if (event) batcher.push(event);
      })
      .catch((error) => console.error("Listening for WebSocket events failed:", error)));

  const read = (id: string): WsConnectionState => {
    batcher.flush();
    return store.getState().connections[id] ?? IDLE_CONNECTION;
  };

  return {
    store,
    read,

    /** Starts a connection with an empty log; the event listener is in place before the call, so "open" is never missed. */
    async connect(id: string, url: string, headers: WsHeader[]): Promise<void> {
      await subscribe();
      const attempt = (attempts.get(id) ?? 0) + 1;
      attempts.set(id, attempt);
      write(id, () => ({ status: "connecting", log: [] }));
      try {
        await wsConnect(bridge, id, url, headers);
      } catch (error) {
        if (attempts.get(id) !== attempt) return;
        write(id, (state) => ({ status: "closed", log: appendCapped(state.log, [entry("error", rejectionText(error))]) }));
      }
    },

    async send(id: string, message: string): Promise<void> {
      try {
        await wsSend(bridge, id, message);
      } catch (error) {
        appendError(id, error);
      }
    },

    /** Asks the back end to close; its "close" event moves the status. */
    async disconnect(id: string): Promise<void> {
      try {
        await wsDisconnect(bridge, id);
      } catch (error) {
        appendError(id, error);
      }
    },

    /** Ends and forgets every connection whose tab is gone. */
    prune(openRequestIds: ReadonlySet<string>): void {
      batcher.flush();
      const { connections } = store.getState();
      const gone = Object.keys(connections).filter((id) => !openRequestIds.has(id));
      if (gone.length === 0) return;
      const kept = { ...connections };
      for (const id of gone) {
        if (isLive(connections[id].status)) wsDisconnect(bridge, id).catch(() => {});
        delete kept[id];
      }
      store.setState({ connections: kept });
    },

    /** Closes every live connection (a switch of workspace); the logs stay until their tabs go. */
    disconnectAll(): void {
      batcher.flush();
      for (const [id, state] of Object.entries(store.getState().connections))
        if (isLive(state.status)) wsDisconnect(bridge, id).catch(() => {});
    },
  };
}

export type ConnectionStore = ReturnType<typeof createConnectionStore>;

/** The application's one store, alive across views. */
export const connections: ConnectionStore = createConnectionStore();
