import { describe, expect, it } from "vitest";
import type { EventHandler } from "@/lib/bridge/client";
import { newRequestTemplate } from "@/features/workspace";
import type { WsKind } from "../model/wsLog";
import { createConnectionStore } from "./connectionStore";
import { toggleConnection } from "./toggleConnection";

type Answer = (args: Record<string, unknown>) => unknown;

/** A bridge that records calls, answers by command, and lets the test fire "ws-event" payloads. */
function fakeBridge(answers: Record<string, Answer> = {}) {
  const calls: { cmd: string; args: Record<string, unknown>; listening: boolean }[] = [];
  let handler: EventHandler | null = null;
  let listenCalls = 0;
  const bridge = {
    async invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
      calls.push({ cmd, args, listening: handler !== null });
      return (await answers[cmd]?.(args)) as T;
    },
    async listen<T>(_event: string, h: EventHandler<T>) {
      listenCalls++;
      handler = h as EventHandler;
      return async () => {};
    },
  };
  const fire = (connectionId: string, kind: WsKind | string, data = "") => handler?.({ event: "ws-event", id: 0, payload: { connectionId, kind, data } } as never);
  return { bridge, calls, fire, listenCalls: () => listenCalls };
}

/** A scheduler the test flushes by hand, as a frame would. */
function manualFrames() {
  const pending: (() => void)[] = [];
  return {
    schedule: (flush: () => void) => {
      pending.push(flush);
      return () => {};
    },
    frame: () => pending.splice(0).forEach((f) => f()),
  };
}

function setup(answers?: Record<string, Answer>) {
  const fake = fakeBridge(answers);
  const frames = manualFrames();
  let clock = 1000;
  const store = createConnectionStore({ bridge: fake.bridge, schedule: frames.schedule, now: () => clock++ });
  return { ...fake, ...frames, store };
}

const fail = (text: string) => () => Promise.reject(new Error(text));

describe("a connection's states", () => {
  it("listens for events before asking for the connection, once for all connections", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", [{ key: "X", value: "1" }]);
    await t.store.connect("b", "ws://h/", []);
    expect(t.calls.filter((c) => c.cmd === "ws_connect")).toEqual([
      { cmd: "ws_connect", args: { connectionId: "a", url: "ws://h/", headers: [{ key: "X", value: "1" }] }, listening: true },
      { cmd: "ws_connect", args: { connectionId: "b", url: "ws://h/", headers: [] }, listening: true },
    ]);
    expect(t.listenCalls()).toBe(1);
  });

  it("an open fired while ws_connect is still pending is kept", async () => {
    const t = setup({ ws_connect: ({ connectionId }) => t.fire(connectionId as string, "open", "101") });
    await t.store.connect("a", "ws://h/", []);
    t.frame();
    expect(t.store.read("a")).toMatchObject({ status: "open", log: [{ kind: "open", data: "101" }] });
  });

  it.each([
    { events: [], status: "connecting" },
    { events: ["open"], status: "open" },
    { events: ["open", "message", "binary", "sent", "error"], status: "open" },
    { events: ["open", "close"], status: "closed" },
    { events: ["close", "message"], status: "closed" },
  ] as const)("after $events the status is $status", async ({ events, status }) => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    for (const kind of events) t.fire("a", kind, kind);
    t.frame();
    expect(t.store.read("a").status).toBe(status);
    expect(t.store.read("a").log.map((e) => e.kind)).toEqual(events);
  });

  it("events of other connections and malformed payloads go elsewhere or nowhere", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    t.fire("b", "message", "for b");
    t.fire("a", "bogus", "x");
    t.frame();
    expect(t.store.read("a").log).toEqual([]);
    expect(t.store.read("b")).toMatchObject({ status: "idle", log: [{ kind: "message", data: "for b" }] });
  });

  it("a burst of events is one store update", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    let updates = 0;
    t.store.store.subscribe(() => updates++);
    for (let i = 0; i < 100; i++) t.fire("a", "message", String(i));
    t.frame();
    expect(updates).toBe(1);
    expect(t.store.read("a").log).toHaveLength(100);
  });

  it("a refused connect is closed with one error line, and connecting again starts from an empty log", async () => {
    let refuse = true;
    const t = setup({ ws_connect: () => (refuse ? Promise.reject(new Error("Connection failed: refused")) : null) });
    await t.store.connect("a", "ws://h/", []);
    expect(t.store.read("a")).toMatchObject({ status: "closed", log: [{ kind: "error", data: "Connection failed: refused" }] });
    refuse = false;
    await t.store.connect("a", "ws://h/", []);
    expect(t.store.read("a")).toEqual({ status: "connecting", log: [] });
  });

  it("the refusal of a connect cut short by a newer one leaves the newer one alone", async () => {
    const refusals: (() => void)[] = [];
    const t = setup({ ws_connect: () => new Promise((_, reject) => refusals.push(() => reject(new Error("Connection failed: Operation canceled")))) });
    const first = t.store.connect("a", "ws://h/", []);
    await Promise.resolve();
    const second = t.store.connect("a", "ws://h/", []);
    await expect.poll(() => refusals.length).toBe(2);
    refusals[0]();
    await first;
    expect(t.store.read("a")).toEqual({ status: "connecting", log: [] });
    refusals[1]();
    await second;
    expect(t.store.read("a")).toMatchObject({ status: "closed", log: [{ kind: "error" }] });
  });

  it.each(["Not connected", "Connection is closing"])("a send refused with %j is an error line and the status stays", async (text) => {
    const t = setup({ ws_send: fail(text) });
    await t.store.connect("a", "ws://h/", []);
    t.fire("a", "open");
    await t.store.send("a", "hi");
    expect(t.calls.at(-1)).toMatchObject({ cmd: "ws_send", args: { connectionId: "a", message: "hi" } });
    expect(t.store.read("a")).toMatchObject({ status: "open", log: [{ kind: "open" }, { kind: "error", data: text }] });
  });

  it("a disconnect leaves the status to the close event", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    t.fire("a", "open");
    await t.store.disconnect("a");
    expect(t.store.read("a").status).toBe("open");
    t.fire("a", "close", "Closed by client");
    expect(t.store.read("a").status).toBe("closed");
  });

  it("sequence numbers grow across connections and time stamps come from the clock", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    await t.store.connect("b", "ws://h/", []);
    t.fire("a", "open");
    t.fire("b", "open");
    t.fire("a", "message");
    t.frame();
    const seqs = [...t.store.read("a").log, ...t.store.read("b").log].map((e) => e.seq).sort();
    expect(new Set(seqs).size).toBe(3);
    expect(t.store.read("a").log[0].at).toBeGreaterThanOrEqual(1000);
  });
});

describe("connections whose tab went away", () => {
  it("prune disconnects the live ones not open in a tab and forgets them all", async () => {
    const t = setup();
    for (const id of ["open", "connecting", "closed", "kept"]) await t.store.connect(id, "ws://h/", []);
    t.fire("open", "open");
    t.fire("closed", "open");
    t.fire("closed", "close");
    t.fire("kept", "open");
    t.store.prune(new Set(["kept"]));
    const disconnected = t.calls.filter((c) => c.cmd === "ws_disconnect").map((c) => c.args.connectionId);
    expect(disconnected.sort()).toEqual(["connecting", "open"]);
    expect(Object.keys(t.store.store.getState().connections)).toEqual(["kept"]);
    expect(t.store.read("open")).toEqual({ status: "idle", log: [] });
  });

  it("a failing disconnect during prune is ignored", async () => {
    const t = setup({ ws_disconnect: fail("Not connected") });
    await t.store.connect("a", "ws://h/", []);
    t.store.prune(new Set());
    await Promise.resolve();
    expect(t.store.read("a")).toEqual({ status: "idle", log: [] });
  });

  it("disconnectAll asks every live connection to close and keeps the logs", async () => {
    const t = setup();
    await t.store.connect("a", "ws://h/", []);
    await t.store.connect("b", "ws://h/", []);
    t.fire("a", "open");
    t.fire("b", "open");
    t.fire("b", "close");
    t.store.disconnectAll();
    expect(t.calls.filter((c) => c.cmd === "ws_disconnect").map((c) => c.args.connectionId)).toEqual(["a"]);
    expect(t.store.read("b").log).toHaveLength(2);
  });
});

describe("Send of a WebSocket tab", () => {
  const request = { ...newRequestTemplate(), id: "r", url: "{{host}}/live", params: [{ id: "p", key: "q", value: "1", enabled: true }] };

  it.each([
    { before: [], calls: ["ws_connect"] },
    { before: ["open", "close"], calls: ["ws_connect"] },
    { before: ["open"], calls: ["ws_disconnect"] },
  ] as const)("after $before it calls $calls", async ({ before, calls }) => {
    const t = setup();
    if (before.length > 0) await t.store.connect("r", "ws://h/", []);
    for (const kind of before) t.fire("r", kind);
    const seen = t.calls.length;
    const lines: string[] = [];
    await toggleConnection(request, { host: "wss://127.0.0.1:1" }, (level, message) => lines.push(`${level} ${message}`), t.store);
    expect(t.calls.slice(seen).map((c) => c.cmd)).toEqual(calls);
    if (calls[0] === "ws_connect") {
      expect(t.calls.at(-1)?.args.url).toBe("wss://127.0.0.1:1/live?q=1");
      expect(lines).toEqual(["info Connecting WebSocket to wss://127.0.0.1:1/live?q=1"]);
    }
  });

  it("while connecting, Send disconnects instead of connecting twice", async () => {
    const t = setup();
    await toggleConnection(request, { host: "ws://h" }, () => {}, t.store);
    await toggleConnection(request, { host: "ws://h" }, () => {}, t.store);
    expect(t.calls.map((c) => c.cmd)).toEqual(["ws_connect", "ws_disconnect"]);
  });
});
