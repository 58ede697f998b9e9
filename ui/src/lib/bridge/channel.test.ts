import { describe, expect, it } from "vitest";
import { OrderedChannel } from "./channel";
import { BridgeClient } from "./client";
import type { Carrier } from "./carrier";
import { parseIncoming } from "./frames";

type Step = ["m", number, string] | ["end", number];

function run(steps: Step[]) {
  const seen: string[] = [];
  let closed = 0;
  const channel = new OrderedChannel<string>(1, (m) => seen.push(m), () => closed++);
  for (const step of steps) {
    if (step[0] === "m") channel.receive(step[1], step[2]);
    else channel.end(step[1]);
  }
  return { seen, closed, isClosed: channel.isClosed };
}

describe("OrderedChannel", () => {
  it.each<[string, Step[], string[], boolean]>([
    ["in order", [["m", 0, "a"], ["m", 1, "b"], ["end", 2]], ["a", "b"], true],
    ["early messages are held", [["m", 2, "c"], ["m", 0, "a"], ["m", 1, "b"], ["end", 3]], ["a", "b", "c"], true],
    ["an early end waits for the messages before it", [["end", 2], ["m", 1, "b"], ["m", 0, "a"]], ["a", "b"], true],
    ["an end with a gap stays open", [["m", 0, "a"], ["m", 2, "c"], ["end", 3]], ["a"], false],
    ["duplicates are delivered once", [["m", 0, "a"], ["m", 0, "x"], ["m", 1, "b"], ["m", 1, "y"], ["end", 2]], ["a", "b"], true],
    ["nothing after the end", [["m", 0, "a"], ["end", 1], ["m", 1, "late"], ["end", 5]], ["a"], true],
    ["messages past a known end are dropped", [["end", 1], ["m", 3, "beyond"], ["m", 0, "a"]], ["a"], true],
    ["an empty channel ends at 0", [["end", 0]], [], true],
    ["indices that are no whole numbers are ignored", [["m", 0.5, "x"], ["m", -1, "y"], ["m", 0, "a"], ["end", 1]], ["a"], true],
  ])("%s", (_, steps, delivered, closed) => {
    const result = run(steps);
    expect(result.seen).toEqual(delivered);
    expect(result.isClosed).toBe(closed);
    expect(result.closed).toBe(closed ? 1 : 0);
  });

  it("travels as the shell's channel argument", () => {
    expect(JSON.stringify({ onEvent: new OrderedChannel(7, () => {}) })).toBe('{"onEvent":"__CHANNEL__:7"}');
  });

  it("a throwing handler does not stop the messages after it", () => {
    const seen: number[] = [];
    const channel = new OrderedChannel<number>(1, (m) => {
      seen.push(m);
      if (m === 0) throw new Error("handler");
    });
    const quiet = console.error;
    console.error = () => {};
    try {
      channel.receive(1, 1);
      channel.receive(0, 0);
    } finally {
      console.error = quiet;
    }
    expect(seen).toEqual([0, 1]);
  });
});

describe("channel frames", () => {
  it.each([
    ['{"channel":3,"index":0,"message":{"event":"Started"}}', { kind: "channel-message", channel: 3, index: 0, message: { event: "Started" } }],
    ['{"channel":3,"index":0,"message":null}', { kind: "channel-message", channel: 3, index: 0, message: null }],
    ['{"channel":3,"index":4,"end":true}', { kind: "channel-end", channel: 3, index: 4 }],
    ['{"channel":3,"index":4}', null],
    ['{"channel":"3","index":4,"end":true}', null],
  ])("reads %s", (text, expected) => {
    expect(parseIncoming(text)).toEqual(expected);
  });

  it("reach the client's channel in order through the carrier, beside the call's answer", async () => {
    const sent: Array<{ id: number; cmd: string; args: Record<string, unknown> }> = [];
    let receive: (text: string) => void = () => {};
    const carrier: Carrier = {
      insideShell: true,
      send: (text) => sent.push(JSON.parse(text)),
      onFrame: (r) => (receive = r),
      onReady: () => {},
      onClosed: () => {},
    };
    const client = new BridgeClient(carrier);
    const events: unknown[] = [];
    const channel = client.channel((m) => events.push(m));
    const call = client.invoke("plugin:updater|download_and_install", { onEvent: channel, rid: 1 });
    expect(sent[0].args).toEqual({ onEvent: `__CHANNEL__:${channel.id}`, rid: 1 });
    const push = (frame: unknown) => receive(JSON.stringify(frame));
    push({ channel: channel.id, index: 1, message: { event: "Progress", data: { chunkLength: 5 } } });
    push({ channel: channel.id + 1, index: 0, message: { event: "Started" } });
    push({ channel: channel.id, index: 0, message: { event: "Started", data: { contentLength: 5 } } });
    push({ channel: channel.id, index: 3, end: true });
    push({ channel: channel.id, index: 2, message: { event: "Finished" } });
    push({ id: sent[0].id, ok: null });
    await expect(call).resolves.toBeNull();
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 5 } },
      { event: "Progress", data: { chunkLength: 5 } },
      { event: "Finished" },
    ]);
    expect(channel.isClosed).toBe(true);
  });
});
