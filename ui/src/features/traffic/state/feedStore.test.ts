import { describe, expect, it } from "vitest";
import { summary } from "../model/testSessions";
import type { Scheduler } from "@/lib/stores/frameBatcher";
import { createFeedStore } from "./feedStore";

function manualFrames() {
  const pending: Array<() => void> = [];
  const schedule: Scheduler = (flush) => {
    pending.push(flush);
    return () => pending.splice(pending.indexOf(flush), 1);
  };
  return { schedule, pending, runFrame: () => pending.splice(0).forEach((flush) => flush()) };
}

describe("the feed store", () => {
  it("applies a burst of events in one update at the next frame", () => {
    const frames = manualFrames();
    const store = createFeedStore(frames.schedule);
    let updates = 0;
    store.subscribe(() => updates++);
    for (let i = 0; i < 100; i++) store.getState().receive("end", summary());
    expect(store.getState().feed.sessions).toHaveLength(0);
    expect(frames.pending).toHaveLength(1);
    frames.runFrame();
    expect(updates).toBe(1);
    expect(store.getState().feed.sessions).toHaveLength(100);
  });

  it("clear empties the list, what was still queued included", () => {
    const frames = manualFrames();
    const store = createFeedStore(frames.schedule);
    store.getState().receive("end", summary());
    frames.runFrame();
    store.getState().receive("start", summary());
    store.getState().clear();
    frames.runFrame();
    expect(store.getState().feed.sessions).toEqual([]);
    store.getState().receive("start", summary({ id: "after" }));
    frames.runFrame();
    expect(store.getState().feed.sessions.map((s) => s.id)).toEqual(["after"]);
  });
});
