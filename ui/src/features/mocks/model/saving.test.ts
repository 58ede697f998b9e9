import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newServer } from "./records";
import { SAVE_DELAY_MS, StoreSaver } from "./saving";

describe("saving the store", () => {
  let saved: string[];
  let saver: StoreSaver;
  beforeEach(() => {
    vi.useFakeTimers();
    saved = [];
    saver = new StoreSaver(async (text) => void saved.push(text));
  });
  afterEach(() => vi.useRealTimers());

  const servers = (name: string) => [newServer({ name })];
  const names = () => saved.map((text) => (JSON.parse(text) as { servers: { name: string }[] }).servers.map((server) => server.name).join(","));

  it("saves nothing before the store was loaded", () => {
    saver.changed(servers("early"));
    vi.advanceTimersByTime(SAVE_DELAY_MS * 3);
    expect(saved).toEqual([]);
  });

  it("writes the loaded store back once, 400 ms after loading", () => {
    saver.loaded(servers("loaded"));
    vi.advanceTimersByTime(SAVE_DELAY_MS - 1);
    expect(saved).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(names()).toEqual(["loaded"]);
    vi.advanceTimersByTime(SAVE_DELAY_MS * 3);
    expect(saved).toHaveLength(1);
  });

  it("restarts the wait on every change and writes the last list only", () => {
    saver.loaded(servers("a"));
    vi.advanceTimersByTime(300);
    saver.changed(servers("b"));
    vi.advanceTimersByTime(300);
    saver.changed(servers("c"));
    vi.advanceTimersByTime(399);
    expect(saved).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(names()).toEqual(["c"]);
  });

  it("writes a waiting change at once when flushed, and nothing twice", async () => {
    saver.loaded(servers("a"));
    saver.changed(servers("b"));
    await saver.flush();
    expect(names()).toEqual(["b"]);
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    await saver.flush();
    expect(saved).toHaveLength(1);
  });

  it("never overwrites a store that could not be read and was not kept elsewhere", () => {
    saver.loadFailed(false);
    saver.changed(servers("new"));
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    expect(saved).toEqual([]);
  });

  it("does not write the empty list after a failed load, but saves the user's first change once the text is kept", () => {
    saver.loadFailed(true);
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    expect(saved).toEqual([]);
    saver.changed(servers("new"));
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(names()).toEqual(["new"]);
  });

  it("reports a failed save on the console and goes on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = new StoreSaver(() => Promise.reject(new Error("disk full")));
    failing.loaded(servers("a"));
    await failing.flush();
    expect(error).toHaveBeenCalledWith("Failed to save mock servers", expect.any(Error));
    error.mockRestore();
  });
});
