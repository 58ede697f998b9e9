import { afterEach, describe, expect, it, vi } from "vitest";
import { EventStreamParser, StreamCollector, appendStreamEvents, type StreamEvent } from "./eventStream";

const parse = (...pieces: string[]) => {
  const parser = new EventStreamParser();
  return pieces.flatMap((p) => parser.push(p));
};

describe("event-stream parser", () => {
  it.each<[string, string[], object[]]>([
    ["two data lines", ["data: a\ndata: b\n\n"], [{ event: "message", data: "a\nb", id: "" }]],
    ["one blank removed, a second kept", ["data:  x\n\n"], [{ event: "message", data: " x", id: "" }]],
    ["a comment gives nothing", [": hi\n\n"], []],
    ["an event line without data gives nothing, the next is a message", ["event: ping\n\ndata: d\n\n"], [{ event: "message", data: "d", id: "" }]],
    ["ids carry over", ["id: 7\ndata: a\n\ndata: b\n\nid:\ndata: c\n\n"], [{ event: "message", data: "a", id: "7" }, { event: "message", data: "b", id: "7" }, { event: "message", data: "c", id: "" }]],
    ["CR LF split over two pieces is one line end", ["data: a\r", "\n\r\n"], [{ event: "message", data: "a", id: "" }]],
    ["a lone CR ends a line", ["data: a\r\rdata: b\n\n"], [{ event: "message", data: "a", id: "" }, { event: "message", data: "b", id: "" }]],
    ["pieces split mid-line", ["da", "ta: he", "llo\n", "\n"], [{ event: "message", data: "hello", id: "" }]],
    ["a leading byte-order mark", ["", "\uFEFFdata: x\n\n"], [{ event: "message", data: "x", id: "" }]],
    ["retry digits only, named events", ["event: up\nretry: 300\ndata: 1\n\nretry: 3s\ndata: 2\n\n"], [{ event: "up", data: "1", id: "", retry: 300 }, { event: "message", data: "2", id: "" }]],
    ["an id with NUL is ignored", ["id: 1\n\nid: a\0b\ndata: x\n\n"], [{ event: "message", data: "x", id: "1" }]],
    ["an unfinished last event is dropped", ["data: a\n\ndata: b\n"], [{ event: "message", data: "a", id: "" }]],
  ])("%s", (_name, pieces, expected) => {
    expect(parse(...pieces)).toEqual(expected);
  });
});

describe("stream collection", () => {
  afterEach(() => vi.useRealTimers());

  it("numbers and times events and flushes at most every 100 ms", async () => {
    vi.useFakeTimers();
    let clock = 1000;
    const batches: StreamEvent[][] = [];
    const collector = new StreamCollector((events) => batches.push(events), () => clock);
    clock = 1010;
    collector.add([{ event: "message", data: "a", id: "" }, { event: "message", data: "b", id: "" }]);
    clock = 1050;
    collector.add([{ event: "message", data: "c", id: "" }]);
    expect(batches).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(batches.map((b) => b.map((e) => [e.seq, e.at, e.data]))).toEqual([[[1, 10, "a"], [2, 10, "b"], [3, 50, "c"]]]);
    collector.add([{ event: "message", data: "d", id: "" }]);
    collector.finish();
    expect(batches).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(500);
    expect(batches).toHaveLength(2);
  });

  it("keeps the last 5000 events", () => {
    const events = Array.from({ length: 6000 }, (_, i) => ({ event: "message", data: "", id: "", seq: i + 1, at: 0 }));
    const kept = appendStreamEvents(events.slice(0, 3000), events.slice(3000));
    expect(kept).toHaveLength(5000);
    expect([kept[0].seq, kept.at(-1)!.seq]).toEqual([1001, 6000]);
  });
});
