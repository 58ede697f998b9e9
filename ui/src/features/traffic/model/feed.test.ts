import { describe, expect, it } from "vitest";
import { applyFeedEvents, emptyFeed, sessionInFeed, type FeedEvent } from "./feed";
import { summary } from "./testSessions";

const start = (id: string, extra = {}): FeedEvent => ({ kind: "start", session: summary({ id, status: null, ...extra }) });
const end = (id: string, extra = {}): FeedEvent => ({ kind: "end", session: summary({ id, ...extra }) });
const ids = (events: FeedEvent[], limit?: number) => applyFeedEvents(emptyFeed(), events, limit).sessions.map((s) => s.id);

describe("the session feed", () => {
  it.each([
    ["a start then its end: one row, in place", [start("a"), start("b"), end("a")], ["a", "b"]],
    ["an end without a start is appended", [end("a"), end("b")], ["a", "b"]],
    ["a start arriving after its end is ignored", [end("a"), start("a")], ["a"]],
    ["a repeated start is ignored", [start("a"), start("a")], ["a"]],
  ])("%s", (_name, events, expected) => {
    expect(ids(events)).toEqual(expected);
  });

  it("keeps the finished summary, not the start, and never lets a late start undo it", () => {
    const feed = applyFeedEvents(emptyFeed(), [start("a"), end("a", { status: 404 }), start("a")]);
    expect(sessionInFeed(feed, "a")?.status).toBe(404);
  });

  it("drops the oldest beyond the limit and still replaces the survivors in place", () => {
    let feed = applyFeedEvents(emptyFeed(), [start("a"), start("b"), start("c")], 2);
    expect(feed.sessions.map((s) => s.id)).toEqual(["b", "c"]);
    expect(sessionInFeed(feed, "a")).toBeUndefined();
    feed = applyFeedEvents(feed, [start("d"), end("c", { status: 201 })], 2);
    expect(feed.sessions.map((s) => [s.id, s.status])).toEqual([
      ["c", 201],
      ["d", null],
    ]);
    // An end for a session dropped while in flight comes back as a new row.
    feed = applyFeedEvents(feed, [end("a")], 2);
    expect(feed.sessions.map((s) => s.id)).toEqual(["d", "a"]);
  });

  it("gives a new list for every batch, so selectors see the change", () => {
    const first = applyFeedEvents(emptyFeed(), [start("a")]);
    const second = applyFeedEvents(first, [end("a")]);
    expect(second.sessions).not.toBe(first.sessions);
    expect(applyFeedEvents(second, [])).toBe(second);
  });
});
