// Test support: the back end's side of the mock commands, in memory.
import type { MockCommands } from "./api/mockCommands";
import type { MockServer } from "./model/records";
import type { MockLogEntry, MockServerStatus } from "./model/wire";

/** The back end's side of the mock commands, in memory: a store file and the running servers. */
export function memoryBackEnd(file: string | null | Error = null) {
  const calls: string[] = [];
  const running = new Map<string, MockServerStatus>();
  const busyPorts = new Set<number>();
  let logListener: ((entry: MockLogEntry) => void) | null = null;
  const backEnd = {
    calls,
    running,
    busyPorts,
    file,
    saved: [] as string[],
    emit: (entry: MockLogEntry) => logListener?.(entry),
  };
  const commands: MockCommands = {
    startMockServer: async (config: MockServer) => {
      calls.push(`start ${config.port}`);
      if (busyPorts.has(config.port)) throw `Não foi possível abrir a porta ${config.port}: address in use`;
      const status = { id: config.id, running: true, port: config.port, url: `http://127.0.0.1:${config.port}`, lanUrl: null };
      running.set(config.id, status);
      return status;
    },
    stopMockServer: async (id) => {
      calls.push("stop");
      running.delete(id);
      return null;
    },
    updateMockServer: async (config) => {
      calls.push(`update ${config.name}`);
      return null;
    },
    resetMockServerState: async () => {
      calls.push("reset");
      return null;
    },
    getMockServersStatus: async () => [...running.values()],
    loadMockStore: async () => {
      if (backEnd.file instanceof Error) throw backEnd.file.message;
      return backEnd.file;
    },
    saveMockStore: async (data) => {
      backEnd.saved.push(data);
      backEnd.file = data;
    },
    onMockLog: (onEntry) => {
      logListener = onEntry;
      return () => (logListener = null);
    },
  };
  return { backEnd, commands };
}

export const logEntry = (values: Partial<MockLogEntry>): MockLogEntry => ({
  id: crypto.randomUUID(), serverId: "s1", timestamp: "2026-01-01T00:00:00Z", method: "GET", path: "/", query: "", requestHeaders: {}, requestBody: null,
  status: 200, responseHeaders: {}, responseBody: null, durationMs: 1, routeId: null, responseId: null, outcome: "matched", remoteAddr: "127.0.0.1", ...values,
});
