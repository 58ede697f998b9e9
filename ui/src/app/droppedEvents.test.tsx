// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { EventHandler } from "@/lib/bridge/bridge";
import { createDroppedEvents, droppedEventsMessage, watchDroppedEvents } from "./droppedEvents";
import { DroppedEventsNotice } from "./DroppedEventsNotice";

/** A bridge stand-in that hands the test the "events-dropped" handler. */
function standIn() {
  let handler: EventHandler<unknown> | null = null;
  const unlisten = vi.fn(async () => {});
  const via = {
    listen: vi.fn(async <T,>(event: string, h: EventHandler<T>) => {
      expect(event).toBe("events-dropped");
      handler = h as EventHandler<unknown>;
      return unlisten;
    }),
  };
  const send = (payload: unknown) => handler?.({ event: "events-dropped", id: 1, payload });
  return { via, send, unlisten };
}

describe("dropped live events", () => {
  it("adds the counts of every notice until dismissed, and ignores payloads that do not fit", async () => {
    const store = createDroppedEvents();
    const bridge = standIn();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const stop = watchDroppedEvents(store, bridge.via);
    await Promise.resolve();
    bridge.send({ count: 3 });
    bridge.send({ count: 1200 });
    bridge.send({ count: "7" });
    bridge.send({ count: 0 });
    expect(store.total()).toBe(1203);
    expect(error).toHaveBeenCalledTimes(2);
    store.dismiss();
    expect(store.total()).toBe(0);
    bridge.send({ count: 1 });
    expect(store.total()).toBe(1);
    stop();
    expect(bridge.unlisten).toHaveBeenCalledOnce();
    error.mockRestore();
  });

  it("stops a listener that was still being set up", async () => {
    const bridge = standIn();
    const stop = watchDroppedEvents(createDroppedEvents(), bridge.via);
    stop();
    await Promise.resolve();
    await Promise.resolve();
    expect(bridge.unlisten).toHaveBeenCalledOnce();
  });

  it.each([
    [1, "The page fell behind and 1 live event was dropped."],
    [2, "The page fell behind and 2 live events were dropped."],
    [12345, "The page fell behind and 12,345 live events were dropped."],
  ])("says %i", (total, text) => expect(droppedEventsMessage(total)).toBe(text));

  it("shows the bar only while events are counted, and Dismiss hides it", () => {
    const store = createDroppedEvents();
    render(<DroppedEventsNotice store={store} watch={false} />);
    expect(screen.queryByRole("status")).toBeNull();
    act(() => store.add(5));
    expect(screen.getByRole("status").textContent).toContain("5 live events were dropped");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
