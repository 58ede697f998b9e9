// The mock commands and the "mock://log" event, one wrapper each.
import { z } from "zod";
import { invoke, subscription } from "@/lib/bridge/bridge";
import { invokeChecked, listenChecked } from "@/lib/wire";
import type { MockServer } from "../model/records";
import { mockLogEntrySchema, mockServerStatusSchema, type MockLogEntry } from "../model/wire";

export const startMockServer = (config: MockServer) => invokeChecked("start_mock_server", { config }, mockServerStatusSchema);
export const stopMockServer = (id: string) => invoke<null>("stop_mock_server", { id });
export const updateMockServer = (config: MockServer) => invoke<null>("update_mock_server", { config });
export const resetMockServerState = (id: string) => invoke<null>("reset_mock_server_state", { id });
export const getMockServersStatus = () => invokeChecked("get_mock_servers_status", {}, z.array(mockServerStatusSchema));
export const loadMockStore = () => invokeChecked("load_mock_store", {}, z.string().nullable());
export const saveMockStore = (data: string) => invoke<null>("save_mock_store", { data }).then(() => undefined);

/** Hands every log entry to `onEntry`; gives back a function that stops listening. */
export function onMockLog(onEntry: (entry: MockLogEntry) => void): () => void {
  return subscription("mock://log", listenChecked("mock://log", mockLogEntrySchema, (message) => onEntry(message.payload)));
}

export interface MockCommands {
  startMockServer: typeof startMockServer;
  stopMockServer: typeof stopMockServer;
  updateMockServer: typeof updateMockServer;
  resetMockServerState: typeof resetMockServerState;
  getMockServersStatus: typeof getMockServersStatus;
  loadMockStore: typeof loadMockStore;
  saveMockStore: typeof saveMockStore;
  onMockLog: typeof onMockLog;
}

export const pageMockCommands: MockCommands = {
  startMockServer, stopMockServer, updateMockServer, resetMockServerState, getMockServersStatus, loadMockStore, saveMockStore, onMockLog,
};
