// Loopback HTTP servers for the tests of a describe (used inside one).
import { createServer, type IncomingHttpHeaders, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach } from "vitest";

export interface LocalServer {
  readonly server: Server;
  /** "http://127.0.0.1:PORT" */
  readonly base: string;
}

/** The server `make` gives, listening on 127.0.0.1 before the first test, closed with its open connections after the last. */
export function useLocalServer(make: () => Server): LocalServer {
  const state = { server: undefined as unknown as Server, base: "" };
  beforeAll(async () => {
    state.server = make();
    await new Promise<void>((done) => state.server.listen(0, "127.0.0.1", done));
    state.base = `http://127.0.0.1:${(state.server.address() as AddressInfo).port}`;
  });
  afterAll(async () => {
    state.server?.closeAllConnections();
    await new Promise((done) => state.server?.close(done));
  });
  return state;
}

/** A request as the server got it, its body whole. */
export interface Arrival {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface RecordingServer extends LocalServer {
  /** The requests of the running test, in arrival order (emptied before each test). */
  readonly log: Arrival[];
}

/** As `useLocalServer`, a server that keeps every request whole in `log` and answers it with `answer`. */
export function useRecordingServer(answer: (arrival: Arrival, response: ServerResponse) => void): RecordingServer {
  const log: Arrival[] = [];
  const local = useLocalServer(() =>
    createServer((request, response) => {
      const chunks: Buffer[] = [];
      request.on("data", (chunk: Buffer) => chunks.push(chunk));
      request.on("end", () => {
        const arrival = { method: request.method ?? "", url: request.url ?? "", headers: request.headers, body: Buffer.concat(chunks).toString("utf8") };
        log.push(arrival);
        answer(arrival, response);
      });
    }),
  );
  beforeEach(() => {
    log.length = 0;
  });
  return {
    log,
    get server() {
      return local.server;
    },
    get base() {
      return local.base;
    },
  };
}
