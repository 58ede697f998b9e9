// A bridge stand-in that records what the pipeline calls and answers as the test says.
import type { EventHandler } from "@/lib/bridge/client";
import type { RequestBridge } from "./api/bridgeCalls";
import type { HttpResponse } from "./model/records";

export function okResponse(overrides: Partial<HttpResponse> = {}): HttpResponse {
  return { status: 200, statusText: "OK", time: 5, size: 2, headers: { "content-type": "application/json" }, body: "{}", isJson: true, setCookies: [], ...overrides };
}

export function fakeBridge(answer: (request: any) => Promise<HttpResponse> = async () => okResponse()) {
  const calls: string[] = [];
  const sent: any[] = [];
  const handlers = new Map<number, EventHandler>();
  let nextId = 1;
  let failListen = false;
  const bridge: RequestBridge = {
    async invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
      calls.push(cmd);
      if (cmd === "execute_http_request") {
        sent.push(args.request);
        return (await answer(args.request)) as T;
      }
      return null as T;
    },
    async listen<T>(event: string, handler: EventHandler<T>) {
      calls.push(`listen ${event}`);
      if (failListen) throw "listen refused";
      const id = nextId++;
      handlers.set(id, handler as EventHandler);
      return async () => {
        calls.push(`unlisten ${event}`);
        handlers.delete(id);
      };
    },
  };
  return {
    bridge,
    calls,
    sent,
    refuseListening: () => void (failListen = true),
    emitChunk: (requestId: string, chunk: string) => {
      for (const h of handlers.values()) h({ event: "http-stream-chunk", id: 0, payload: { requestId, chunk } });
    },
  };
}
