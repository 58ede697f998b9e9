// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STORE_BACKUP_KEY } from "../api/localStore";
import { newRoute, newServer } from "../model/records";
import { storeText } from "../model/storeText";
import { logEntry, memoryBackEnd } from "../testing";
import { MockController } from "./mockController";

describe("mock controller", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
  });
  afterEach(() => vi.useRealTimers());

  async function opened(file: string | null | Error, prepare?: (backEnd: ReturnType<typeof memoryBackEnd>["backEnd"]) => void) {
    const { backEnd, commands } = memoryBackEnd(file);
    prepare?.(backEnd);
    const controller = new MockController(commands);
    await controller.open();
    return { controller, backEnd, state: () => controller.store.getState() };
  }

  it("loads the store, starts the servers marked for it that do not run yet, and writes the completed store back once", async () => {
    const auto = newServer({ id: "auto", port: 3001, autoStart: true });
    const already = newServer({ id: "already", port: 3002, autoStart: true });
    const manual = newServer({ id: "manual", port: 3003 });
    const { backEnd, state } = await opened(storeText([auto, already, manual]), (back) =>
      back.running.set("already", { id: "already", running: true, port: 3002, url: "http://127.0.0.1:3002" }),
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(state().loaded).toBe(true);
    expect(state().servers.map((server) => server.id)).toEqual(["auto", "already", "manual"]);
    expect(backEnd.calls).toEqual(["start 3001"]);
    expect(Object.keys(state().statuses).sort()).toEqual(["already", "auto"]);
    await vi.advanceTimersByTimeAsync(400);
    expect(backEnd.saved).toHaveLength(1);
  });

  it("an empty or missing store gives no servers and no error", async () => {
    const { state } = await opened(null);
    expect(state()).toMatchObject({ loaded: true, servers: [], loadError: null });
  });

  it("keeps an unreadable store: backed up, not overwritten by the empty list, said on the screen", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { controller, backEnd, state } = await opened('{"servers": [ broken');
    expect(localStorage.getItem(STORE_BACKUP_KEY)).toBe('{"servers": [ broken');
    expect(state().loadError).toContain("could not be read");
    await vi.advanceTimersByTimeAsync(2000);
    expect(backEnd.saved).toEqual([]);
    expect(error).toHaveBeenCalledWith("Failed to load mock servers", expect.anything());
    controller.addServer(newServer({ name: "after" }));
    await vi.advanceTimersByTimeAsync(400);
    expect(backEnd.saved).toHaveLength(1);
    error.mockRestore();
  });

  it("never writes the store when reading it failed and nothing could be kept", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { controller, backEnd, state } = await opened(new Error("permission denied"));
    expect(state().loadError).toContain("permission denied");
    controller.addServer(newServer());
    await vi.advanceTimersByTimeAsync(2000);
    expect(backEnd.saved).toEqual([]);
    error.mockRestore();
  });

  it("applies edits of a running server live: one update for a burst of name edits, one restart when the port changed", async () => {
    const server = newServer({ id: "s1", port: 3001 });
    const { controller, backEnd, state } = await opened(storeText([server]));
    await controller.start("s1");
    backEnd.calls.length = 0;
    for (const name of ["a", "ab", "abc"]) {
      controller.updateServer("s1", { name });
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(50);
    expect(backEnd.calls).toEqual(["update abc"]);
    controller.updateServer("s1", { port: 3005 });
    await vi.advanceTimersByTimeAsync(100);
    controller.updateServer("s1", { name: "renamed" });
    await vi.advanceTimersByTimeAsync(150);
    expect(backEnd.calls).toEqual(["update abc", "start 3005"]);
    expect(state().statuses.s1!.port).toBe(3005);
  });

  it("sends nothing for edits of a stopped server", async () => {
    const { controller, backEnd } = await opened(storeText([newServer({ id: "s1" })]));
    controller.updateServer("s1", { name: "x", port: 4000 });
    await vi.advanceTimersByTimeAsync(500);
    expect(backEnd.calls).toEqual([]);
  });

  it("keeps a failed start's error until the next successful start", async () => {
    const { controller, backEnd, state } = await opened(storeText([newServer({ id: "s1", port: 3001 })]));
    backEnd.busyPorts.add(3001);
    await controller.start("s1");
    expect(state().errors.s1).toBe("Não foi possível abrir a porta 3001: address in use");
    expect(state().statuses.s1).toBeUndefined();
    backEnd.busyPorts.clear();
    await controller.start("s1");
    expect(state().errors.s1).toBeUndefined();
    expect(state().statuses.s1?.running).toBe(true);
  });

  it("collects log entries in batches, keeping the latest 1000", async () => {
    const { backEnd, state } = await opened(null);
    for (let index = 0; index < 1001; index += 1) backEnd.emit(logEntry({ id: `e${index}` }));
    expect(state().logs).toEqual([]);
    await vi.advanceTimersByTimeAsync(300);
    expect(state().logs).toHaveLength(1000);
    expect(state().logs[0]!.id).toBe("e1");
  });

  it("records the first passed-on answer of a path as a route, once, and saves it", async () => {
    const server = newServer({ id: "s1", basePath: "/api", record: true, proxyEnabled: true, proxyTarget: "http://127.0.0.1:9" });
    const { backEnd, state } = await opened(storeText([server]));
    await vi.advanceTimersByTimeAsync(400);
    backEnd.saved.length = 0;
    const passed = { outcome: "proxied", path: "/api/users", responseBody: '{"a":1}' };
    backEnd.emit(logEntry(passed));
    backEnd.emit(logEntry(passed));
    await vi.advanceTimersByTimeAsync(300);
    expect(state().servers[0]!.routes.map((route) => route.path)).toEqual(["/users"]);
    await vi.advanceTimersByTimeAsync(400);
    expect(backEnd.saved).toHaveLength(1);
  });

  it("removing a running server stops it and drops its log entries", async () => {
    const { controller, backEnd, state } = await opened(storeText([newServer({ id: "s1" }), newServer({ id: "s2", port: 3001 })]));
    await controller.start("s1");
    backEnd.emit(logEntry({ serverId: "s1" }));
    backEnd.emit(logEntry({ serverId: "s2" }));
    await vi.advanceTimersByTimeAsync(300);
    controller.removeServer("s1");
    await vi.advanceTimersByTimeAsync(0);
    expect(backEnd.calls).toContain("stop");
    expect(state().servers.map((server) => server.id)).toEqual(["s2"]);
    expect(state().logs.map((entry) => entry.serverId)).toEqual(["s2"]);
  });

  it("writes a change made just before closing at once instead of losing it", async () => {
    const { controller, backEnd } = await opened(null);
    await vi.advanceTimersByTimeAsync(400);
    controller.addServer(newServer({ name: "last second" }));
    await controller.close();
    expect(JSON.parse(backEnd.saved.at(-1)!).servers[0].name).toBe("last second");
  });

  it("mocks a captured exchange into a new server aimed at the real origin, and focuses the new route", async () => {
    const { controller, state } = await opened(null);
    controller.mockFromTraffic({
      method: "GET", url: "https://api.example.test:8443/v1/users?page=2", host: "api.example.test", path: "/v1/users?page=2",
      status: 200, responseHeaders: { "Content-Type": "application/json" }, responseBody: "[]",
    });
    const [server] = state().servers;
    expect(server).toMatchObject({ name: "api.example.test", port: 3000, proxyTarget: "https://api.example.test:8443", proxyEnabled: true });
    expect(server!.routes.map((route) => route.path)).toEqual(["/v1/users"]);
    expect(state().focus).toEqual({ serverId: server!.id, routeId: server!.routes[0]!.id });
  });

  it("adds routes and clears logs per server", async () => {
    const { controller, backEnd, state } = await opened(storeText([newServer({ id: "s1" })]));
    controller.addRoute("s1", newRoute({ path: "/x" }));
    expect(state().servers[0]!.routes.map((route) => route.path)).toEqual(["/x"]);
    backEnd.emit(logEntry({ serverId: "s1" }));
    backEnd.emit(logEntry({ serverId: "other" }));
    await vi.advanceTimersByTimeAsync(300);
    controller.clearLogs("s1");
    expect(state().logs.map((entry) => entry.serverId)).toEqual(["other"]);
    controller.clearLogs();
    expect(state().logs).toEqual([]);
  });
});
