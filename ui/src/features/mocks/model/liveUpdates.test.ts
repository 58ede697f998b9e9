import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LIVE_UPDATE_DELAY_MS, LiveUpdates, needsRestart } from "./liveUpdates";
import { newServer } from "./records";

describe("live updates of a running server", () => {
  let applied: [string, boolean][];
  let updates: LiveUpdates;
  beforeEach(() => {
    vi.useFakeTimers();
    applied = [];
    updates = new LiveUpdates((id, restart) => applied.push([id, restart]));
  });
  afterEach(() => vi.useRealTimers());

  it("sends one update 150 ms after the last edit of a burst", () => {
    for (let key = 0; key < 5; key += 1) {
      updates.edited("s", false);
      vi.advanceTimersByTime(100);
    }
    expect(applied).toEqual([]);
    vi.advanceTimersByTime(LIVE_UPDATE_DELAY_MS - 100);
    expect(applied).toEqual([["s", false]]);
  });

  it("restarts once when any edit of the burst changed the port, even when a later one did not", () => {
    updates.edited("s", true);
    vi.advanceTimersByTime(50);
    updates.edited("s", false);
    vi.advanceTimersByTime(LIVE_UPDATE_DELAY_MS);
    expect(applied).toEqual([["s", true]]);
    updates.edited("s", false);
    vi.advanceTimersByTime(LIVE_UPDATE_DELAY_MS);
    expect(applied).toEqual([["s", true], ["s", false]]);
  });

  it("keeps the bursts of two servers apart, and a cancelled burst sends nothing", () => {
    updates.edited("a", false);
    updates.edited("b", true);
    updates.cancel("a");
    vi.advanceTimersByTime(LIVE_UPDATE_DELAY_MS);
    expect(applied).toEqual([["b", true]]);
  });

  it.each([
    [{ port: 3001 }, true],
    [{ exposeLan: true }, true],
    [{ name: "x", latencyMs: 5 }, false],
  ])("an edit of %j needs a restart: %s", (change, expected) => {
    const before = newServer();
    expect(needsRestart(before, { ...before, ...change })).toBe(expected);
  });
});
