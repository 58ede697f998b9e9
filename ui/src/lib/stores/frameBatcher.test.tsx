// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { create } from "zustand";
import { createFrameBatcher, HIDDEN_PAGE_FLUSH_MS, type Scheduler } from "./frameBatcher";

/** A scheduler the test runs by hand: `run()` is the next frame. */
function manualScheduler() {
  let queued: (() => void) | null = null;
  let scheduled = 0;
  const schedule: Scheduler = (flush) => {
    scheduled++;
    queued = flush;
    return () => (queued = null);
  };
  return {
    schedule,
    get scheduled() {
      return scheduled;
    },
    run: () => {
      const flush = queued;
      queued = null;
      flush?.();
    },
  };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("createFrameBatcher", () => {
  it("applies a burst of 10,000 events as one batch, in arrival order", () => {
    const frame = manualScheduler();
    const batches: number[][] = [];
    const batcher = createFrameBatcher<number>((events) => batches.push(events), frame.schedule);
    for (let i = 0; i < 10_000; i++) batcher.push(i);
    expect(batches).toEqual([]);
    expect(frame.scheduled).toBe(1);
    frame.run();
    expect(batches).toHaveLength(1);
    expect(batches[0]).toEqual(Array.from({ length: 10_000 }, (_, i) => i));
    expect(batcher.pending).toBe(0);
  });

  it("events that arrive while a batch is applied wait for the next frame", () => {
    const frame = manualScheduler();
    const batches: string[][] = [];
    const batcher = createFrameBatcher<string>((events) => {
      batches.push(events);
      if (events[0] === "a") batcher.push("c");
    }, frame.schedule);
    batcher.push("a");
    batcher.push("b");
    frame.run();
    frame.run();
    expect(batches).toEqual([["a", "b"], ["c"]]);
  });

  it("flush applies at once and cancels the frame; dispose drops the queue and later pushes", () => {
    const frame = manualScheduler();
    const batches: number[][] = [];
    const batcher = createFrameBatcher<number>((events) => batches.push(events), frame.schedule);
    batcher.push(1);
    batcher.flush();
    frame.run();
    expect(batches).toEqual([[1]]);

    batcher.push(2);
    batcher.dispose();
    batcher.push(3);
    frame.run();
    batcher.flush();
    expect(batches).toEqual([[1]]);
  });

  it("a failing apply loses only its own batch", () => {
    const frame = manualScheduler();
    const seen: number[][] = [];
    const batcher = createFrameBatcher<number>((events) => {
      if (events.includes(1)) throw new Error("bad batch");
      seen.push(events);
    }, frame.schedule);
    batcher.push(1);
    expect(() => frame.run()).toThrow("bad batch");
    batcher.push(2);
    frame.run();
    expect(seen).toEqual([[2]]);
  });

  it("by default flushes on the next animation frame", () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "setTimeout", "clearTimeout"] });
    const apply = vi.fn();
    const batcher = createFrameBatcher<number>(apply);
    batcher.push(1);
    batcher.push(2);
    expect(apply).not.toHaveBeenCalled();
    vi.advanceTimersByTime(20);
    expect(apply).toHaveBeenCalledTimes(1);
    expect(apply).toHaveBeenCalledWith([1, 2]);
    // The fallback timer of that batch was cancelled: nothing more comes.
    vi.advanceTimersByTime(HIDDEN_PAGE_FLUSH_MS * 2);
    expect(apply).toHaveBeenCalledTimes(1);
  });

  it("on a hidden page, where no frame comes, the fallback timer flushes", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", () => 1);
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const apply = vi.fn();
    const batcher = createFrameBatcher<string>(apply);
    batcher.push("hidden");
    vi.advanceTimersByTime(HIDDEN_PAGE_FLUSH_MS - 1);
    expect(apply).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(apply).toHaveBeenCalledWith(["hidden"]);
  });
});

// How a feature uses it: a zustand store with one setState per batch, read through selectors.
interface Session {
  id: string;
  status: number | null;
}
interface TrafficState {
  sessions: Record<string, Session>;
  order: string[];
  logLines: string[];
}
type TrafficEvent = { kind: "session"; session: Session } | { kind: "log"; line: string };

function exampleStore() {
  const useTraffic = create<TrafficState>(() => ({ sessions: {}, order: [], logLines: [] }));
  const frame = manualScheduler();
  const batcher = createFrameBatcher<TrafficEvent>((events) => {
    useTraffic.setState((state) => {
      const sessions = { ...state.sessions };
      const order = [...state.order];
      const logLines = [...state.logLines];
      let logChanged = false;
      for (const event of events) {
        if (event.kind === "log") {
          logLines.push(event.line);
          logChanged = true;
        } else {
          if (!sessions[event.session.id]) order.push(event.session.id);
          sessions[event.session.id] = event.session;
        }
      }
      return { sessions, order, logLines: logChanged ? logLines : state.logLines };
    });
  }, frame.schedule);
  return { useTraffic, batcher, frame };
}

describe("a store fed by a frame batcher", () => {
  it("re-renders a subscriber only when its selected slice changes", () => {
    const { useTraffic, batcher, frame } = exampleStore();
    const renders = { count: 0, log: 0, firstStatus: 0 };
    function SessionCount() {
      renders.count++;
      return <span>{useTraffic((s) => s.order.length)}</span>;
    }
    function LogLength() {
      renders.log++;
      return <span>{useTraffic((s) => s.logLines.length)}</span>;
    }
    function FirstStatus() {
      renders.firstStatus++;
      return <span>{useTraffic((s) => s.sessions.a?.status ?? "none")}</span>;
    }
    const view = render(
      <>
        <SessionCount />
        <LogLength />
        <FirstStatus />
      </>,
    );
    const initial = { ...renders };

    act(() => {
      batcher.push({ kind: "session", session: { id: "a", status: 201 } });
      for (let i = 0; i < 5_000; i++) batcher.push({ kind: "session", session: { id: `s${i}`, status: 200 } });
      frame.run();
    });
    expect(renders.count - initial.count).toBe(1);
    expect(renders.log - initial.log).toBe(0);
    expect(renders.firstStatus - initial.firstStatus).toBe(1);
    expect(view.container.textContent).toBe("50010201");

    act(() => {
      batcher.push({ kind: "session", session: { id: "s7", status: 500 } });
      batcher.push({ kind: "log", line: "GET /" });
      frame.run();
    });
    expect(renders.count - initial.count).toBe(1);
    expect(renders.log - initial.log).toBe(1);
    expect(renders.firstStatus - initial.firstStatus).toBe(1);
    expect(view.container.textContent).toBe("50011201");
  });
});
