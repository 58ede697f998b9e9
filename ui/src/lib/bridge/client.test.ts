import { describe, expect, it } from "vitest";
import { takeOutLongTexts } from "@/lib/json-worker/longTexts";
import { PIECE_CHARS } from "@/lib/json-worker/protocol";
import { type Carrier, type CarrierClosing, type CarrierWorker, CONNECTION_CLOSED, NO_BACK_END, desktopCarrier, socketCarrier, workerSocketCarrier } from "./carrier";
import type { FromSocketWorker, ToSocketWorker } from "./socketWorkerProtocol";
import { BridgeClient } from "./client";
import { parseIncoming } from "./frames";

/** A WebSocket stand-in: the test fires its events by hand. */
class FakeSocket extends EventTarget {
  sent: string[] = [];
  send(text: string) {
    this.sent.push(text);
  }
  fire(type: string, data?: string) {
    const event = new Event(type) as Event & { data?: string };
    event.data = data;
    this.dispatchEvent(event);
  }
  closeWith(code: number) {
    const event = new Event("close") as Event & { code: number };
    event.code = code;
    this.dispatchEvent(event);
  }
}

/** A carrier whose back end is the test: it sees every sent frame and answers by hand. */
function fakeCarrier() {
  const sent: Array<{ id: number; cmd: string; args: Record<string, unknown> }> = [];
  let receive: (text: string) => void = () => {};
  let closed: (closing: CarrierClosing) => void = () => {};
  const carrier: Carrier = {
    insideShell: true,
    send: (text) => sent.push(JSON.parse(text)),
    onFrame: (r) => (receive = r),
    onReady: (ready) => ready(),
    onClosed: (c) => (closed = c),
  };
  return { carrier, sent, push: (frame: unknown) => receive(JSON.stringify(frame)), close: (reason: string) => closed({ reason, refused: false }) };
}

describe("frames", () => {
  it.each([
    ['{"id":3,"ok":{"a":1}}', { kind: "ok", id: 3, value: { a: 1 } }],
    ['{"id":3,"ok":null}', { kind: "ok", id: 3, value: null }],
    ['{"id":4,"err":"boom"}', { kind: "err", id: 4, error: "boom" }],
    ['{"id":4,"err":{"code":1}}', { kind: "err", id: 4, error: '{"code":1}' }],
    ['{"event":"ws-event","id":7,"payload":{"k":"v"}}', { kind: "event", event: "ws-event", listenerId: 7, payload: { k: "v" } }],
    ['{"ready":true}', { kind: "ready" }],
    ["not json", null],
    ["[1,2]", null],
    ['{"id":"1","ok":1}', null],
    ['{"id":1}', null],
  ])("reads %s", (text, expected) => {
    expect(parseIncoming(text)).toEqual(expected);
  });
});

describe("BridgeClient", () => {
  it("matches answers to calls by id, in any order", async () => {
    const back = fakeCarrier();
    const client = new BridgeClient(back.carrier);
    const first = client.invoke("plugin:app|version");
    const second = client.invoke("ws_send", { connectionId: "c" });
    expect(back.sent).toEqual([
      { id: 1, cmd: "plugin:app|version", args: {} },
      { id: 2, cmd: "ws_send", args: { connectionId: "c" } },
    ]);
    back.push({ id: 2, err: "Connection not found" });
    back.push({ id: 1, ok: "1.4.4" });
    await expect(first).resolves.toBe("1.4.4");
    await expect(second).rejects.toBe("Connection not found");
  });

  it("delivers events to the listener the back end named until unlistened", async () => {
    const back = fakeCarrier();
    const client = new BridgeClient(back.carrier);
    const seen: unknown[] = [];
    const subscribing = client.listen("mock://log", (m) => seen.push(m));
    expect(back.sent[0]).toEqual({
      id: 1,
      cmd: "plugin:event|listen",
      args: { event: "mock://log", target: { kind: "Any" }, handler: 1 },
    });
    back.push({ id: 1, ok: 42 });
    const unlisten = await subscribing;
    back.push({ event: "mock://log", id: 42, payload: { n: 1 } });
    back.push({ event: "mock://log", id: 41, payload: { n: "other listener" } });
    expect(seen).toEqual([{ event: "mock://log", id: 42, payload: { n: 1 } }]);

    const leaving = unlisten();
    expect(back.sent[1]).toEqual({ id: 2, cmd: "plugin:event|unlisten", args: { event: "mock://log", eventId: 42 } });
    back.push({ event: "mock://log", id: 42, payload: { n: 2 } });
    back.push({ id: 2, ok: null });
    await leaving;
    expect(seen).toHaveLength(1);
  });

  it("names a target label when one is given", async () => {
    const back = fakeCarrier();
    void new BridgeClient(back.carrier).listen("x", () => {}, "main");
    expect(back.sent[0].args.target).toEqual({ kind: "AnyLabel", label: "main" });
  });

  it("once unsubscribes before its first call", async () => {
    const back = fakeCarrier();
    const client = new BridgeClient(back.carrier);
    const seen: unknown[] = [];
    const subscribing = client.once("e", (m) => seen.push(m.payload));
    back.push({ id: 1, ok: 5 });
    await subscribing;
    back.push({ event: "e", id: 5, payload: 1 });
    back.push({ event: "e", id: 5, payload: 2 });
    expect(seen).toEqual([1]);
    expect(back.sent[1]).toMatchObject({ cmd: "plugin:event|unlisten", args: { event: "e", eventId: 5 } });
  });

  it("a throwing handler does not stop later frames", async () => {
    const back = fakeCarrier();
    const client = new BridgeClient(back.carrier);
    const subscribing = client.listen("e", () => {
      throw new Error("handler bug");
    });
    back.push({ id: 1, ok: 1 });
    await subscribing;
    const original = console.error;
    console.error = () => {};
    back.push({ event: "e", id: 1, payload: null });
    console.error = original;
    const call = client.invoke("c");
    back.push({ id: 2, ok: true });
    await expect(call).resolves.toBe(true);
  });

  it("rejects open and later calls once the carrier closes", async () => {
    const back = fakeCarrier();
    const client = new BridgeClient(back.carrier);
    const open = client.invoke("c");
    back.close(CONNECTION_CLOSED);
    await expect(open).rejects.toBe(CONNECTION_CLOSED);
    await expect(client.invoke("c")).rejects.toBe(CONNECTION_CLOSED);
  });

  it("without a carrier every call rejects with a clear text", async () => {
    const client = new BridgeClient(null);
    expect(client.insideShell).toBe(false);
    await expect(client.invoke("plugin:app|version")).rejects.toBe(NO_BACK_END);
  });
});

describe("socketCarrier", () => {
  it("sends the secret first and holds calls until the back end is ready", async () => {
    const socket = new FakeSocket();
    const carrier = socketCarrier("ws://127.0.0.1:1/ipc", "s3cret", () => socket as unknown as WebSocket);
    const client = new BridgeClient(carrier);
    const call = client.invoke("plugin:app|version");
    socket.fire("open");
    expect(socket.sent).toEqual(['{"token":"s3cret"}']);
    socket.fire("message", '{"id":1,"ok":"too early"}');
    socket.fire("message", '{"ready":true}');
    expect(socket.sent[1]).toBe('{"id":1,"cmd":"plugin:app|version","args":{}}');
    socket.fire("message", '{"id":1,"ok":"1.4.4"}');
    await expect(call).resolves.toBe("1.4.4");
    expect(carrier.insideShell).toBe(false);
  });

  it("a refused or lost socket rejects waiting and new calls", async () => {
    const socket = new FakeSocket();
    const client = new BridgeClient(socketCarrier("ws://x/ipc", "bad", () => socket as unknown as WebSocket));
    const call = client.invoke("c");
    socket.fire("open");
    socket.fire("close");
    await expect(call).rejects.toBe(CONNECTION_CLOSED);
    await expect(client.invoke("c")).rejects.toBe(CONNECTION_CLOSED);
  });
});

describe("workerSocketCarrier", () => {
  /** The socket worker's stand-in: the test plays the worker's side of the messages. */
  function fakeWorker() {
    const posted: ToSocketWorker[] = [];
    const worker: CarrierWorker = { postMessage: (message) => posted.push(message), onmessage: null, onerror: null };
    return { worker, posted, tell: (message: FromSocketWorker) => worker.onmessage?.({ data: message }) };
  }

  it("opens the socket in the worker with the secret; frames come back as text or parsed, in order", async () => {
    const { worker, posted, tell } = fakeWorker();
    const client = new BridgeClient(workerSocketCarrier("ws://127.0.0.1:1/ipc", "secret", worker));
    expect(posted).toEqual([{ open: { url: "ws://127.0.0.1:1/ipc", token: "secret" } }]);
    tell({ ready: true });
    expect(client.connectionState).toBe("open");
    const first = client.invoke("big");
    const second = client.invoke("small");
    expect(posted.slice(1).map((message) => "send" in message && JSON.parse(message.send).cmd)).toEqual(["big", "small"]);
    tell({ frames: [{ parsed: { id: 1, ok: { body: "large" } } }, '{"id":2,"ok":"small"}'] });
    await expect(first).resolves.toEqual({ body: "large" });
    await expect(second).resolves.toBe("small");
  });

  it("a parsed frame's long texts come ahead of it in pieces and are put back in it, the frames around it in order", async () => {
    const { worker, tell } = fakeWorker();
    const client = new BridgeClient(workerSocketCarrier("ws://127.0.0.1:1/ipc", "secret", worker));
    tell({ ready: true });
    const calls = [client.invoke("before"), client.invoke("large"), client.invoke("after")];
    const body = "ünï✓".repeat(PIECE_CHARS);
    tell({ frames: ['{"id":1,"ok":"before"}'] });
    const marked = takeOutLongTexts({ id: 2, ok: { status: 200, body } }, (longText, last) => tell({ longText, last }));
    tell({ frames: [{ parsed: marked }, '{"id":3,"ok":"after"}'] });
    const [before, large, after] = await Promise.all(calls);
    expect([before, after]).toEqual(["before", "after"]);
    expect(large).toEqual({ status: 200, body });
  });

  it("a worker that fails, or a socket it reports closed, closes the carrier", async () => {
    for (const end of [(tell: (m: FromSocketWorker) => void) => tell({ closed: { reason: "gone", refused: true } }), null]) {
      const { worker, tell } = fakeWorker();
      const client = new BridgeClient(workerSocketCarrier("ws://x/ipc", "s", worker));
      const open = client.invoke("waiting");
      if (end) end(tell);
      else worker.onerror?.({ preventDefault() {} });
      await expect(open).rejects.toBe(end ? "gone" : CONNECTION_CLOSED);
      expect(client.connectionState).toBe(end ? "refused" : "closed");
      await expect(client.invoke("later")).rejects.toBeTruthy();
    }
  });
});

describe("connection state", () => {
  type Step = "open" | "ready" | number;

  function socketClient() {
    const socket = new FakeSocket();
    const client = new BridgeClient(socketCarrier("ws://127.0.0.1:1/ipc", "s3cret", () => socket as unknown as WebSocket));
    const seen: string[] = [client.connectionState];
    client.subscribeConnection(() => seen.push(client.connectionState));
    const play = (step: Step) => {
      if (step === "open") socket.fire("open");
      else if (step === "ready") socket.fire("message", '{"ready":true}');
      else socket.closeWith(step);
    };
    return { client, seen, play };
  }

  it.each<[string, Step[], string[]]>([
    ["accepted", ["open", "ready"], ["connecting", "open"]],
    ["secret refused before ready", ["open", 1008], ["connecting", "refused"]],
    ["closed after ready, even with the refusal's code", ["open", "ready", 1008], ["connecting", "open", "closed"]],
    ["back end ended after ready", ["open", "ready", 1001], ["connecting", "open", "closed"]],
    ["lost before ready with another code", ["open", 1006], ["connecting", "closed"]],
    ["never opened", [1006], ["connecting", "closed"]],
    ["a second ready changes nothing", ["open", "ready", "ready"], ["connecting", "open"]],
  ])("%s", (_name, steps, expected) => {
    const { seen, play } = socketClient();
    steps.forEach(play);
    expect(seen).toEqual(expected);
  });

  it("a refused page's calls reject like a closed one", async () => {
    const { client, play } = socketClient();
    const call = client.invoke("plugin:app|version");
    play("open");
    play(1008);
    await expect(call).rejects.toBe(CONNECTION_CLOSED);
    expect(client.connectionState).toBe("refused");
  });

  it("stops telling a listener once it unsubscribes", () => {
    const socket = new FakeSocket();
    const client = new BridgeClient(socketCarrier("ws://x/ipc", "s", () => socket as unknown as WebSocket));
    let calls = 0;
    const unsubscribe = client.subscribeConnection(() => calls++);
    socket.fire("open");
    socket.fire("message", '{"ready":true}');
    unsubscribe();
    socket.closeWith(1001);
    expect(calls).toBe(1);
    expect(client.connectionState).toBe("closed");
  });

  it.each([
    ["the desktop window", new BridgeClient(desktopCarrier({ __quorvelinPost: () => {} }, () => new Promise(() => {}))), "open"],
    ["a browser page without its secret", new BridgeClient(null), "no-token"],
    ["the bare development server", new BridgeClient(null, "no-back-end"), "no-back-end"],
  ])("%s starts as %s", (_name, client, expected) => {
    expect(client.connectionState).toBe(expected);
  });
});

describe("the desktop carrier", () => {
  it("takes a long frame by its address and keeps it in order with the whole frames around it", async () => {
    const host: Parameters<typeof desktopCarrier>[0] = { __quorvelinPost: () => {} };
    const fetched: Array<{ address: string; finish: (text: string | null) => void }> = [];
    const fetchElsewhere = (address: string) =>
      new Promise<unknown>((resolve, reject) => fetched.push({ address, finish: (text) => (text === null ? reject(new Error("gone")) : resolve(JSON.parse(text))) }));
    const client = new BridgeClient(desktopCarrier(host, fetchElsewhere));
    const answers = [client.invoke("a"), client.invoke("b"), client.invoke("c")];
    const afterLost = client.invoke("d");
    const long = { body: "ünï✓😀".repeat(1000) };
    host.__quorvelinReceive!('{"id":1,"ok":"first"}');
    host.__quorvelinFetchFrame!("quorvelin://app/__frames/one");
    host.__quorvelinReceive!('{"id":3,"ok":"last"}');
    host.__quorvelinFetchFrame!("quorvelin://app/__frames/two");
    host.__quorvelinReceive!('{"id":4,"ok":"after the lost one"}');
    expect(fetched.map(({ address }) => address)).toEqual(["quorvelin://app/__frames/one", "quorvelin://app/__frames/two"]);
    // One that cannot be had is dropped; those behind it go on.
    fetched[1].finish(null);
    fetched[0].finish(JSON.stringify({ id: 2, ok: long }));
    expect(await Promise.all(answers)).toEqual(["first", long, "last"]);
    await expect(afterLost).resolves.toBe("after the lost one");
  });
});
