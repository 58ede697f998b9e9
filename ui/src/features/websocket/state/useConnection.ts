// A component's view of one connection; re-renders when that connection changes.
import { useStore } from "zustand";
import { IDLE_CONNECTION, type WsConnectionState } from "../model/wsLog";
import { connections, type ConnectionStore } from "./connectionStore";

export function useConnection(id: string, from: ConnectionStore = connections): WsConnectionState {
  return useStore(from.store, (state) => state.connections[id] ?? IDLE_CONNECTION);
}
