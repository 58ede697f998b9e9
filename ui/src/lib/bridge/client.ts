import { type Carrier, type CarrierClosing, CONNECTION_CLOSED, NO_BACK_END } from "./carrier";
import { OrderedChannel } from "./channel";
import { frameDecoder, type ParseElsewhere } from "./frameDecoder";
import { encodeCall, type IncomingFrame } from "./frames";

export interface EventMessage<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T = unknown> = (message: EventMessage<T>) => void;
export type Unlisten = () => Promise<void>;
export type EventTarget = { kind: "Any" } | { kind: "AnyLabel"; label: string };

/**
 * Where the page stands with its back end. "connecting" until the back end accepts the page,
 * then "open"; "closed" once the carrier is gone, "refused" when the secret was turned away.
 * Without a carrier: "no-token" (a browser page opened without its secret) or "no-back-end"
 * (the bare development server, where no back end is expected).
 */
export type ConnectionState = "connecting" | "open" | "closed" | "refused" | "no-token" | "no-back-end";

interface Pending {
  resolve(value: unknown): void;
  reject(error: string): void;
}

/**
 * Calls and events over one carrier. A call rejects with the back end's error text (a plain
 * string); a frame that cannot be sent or a carrier that closes rejects every open call.
 */
export class BridgeClient {
  private nextCallId = 1;
  private nextHandlerId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly listeners = new Map<number, EventHandler>();
  private nextChannelId = 1;
  private readonly channels = new Map<number, OrderedChannel>();
  private closedReason: string | null = null;
  private connection: ConnectionState = "connecting";
  private readonly connectionListeners = new Set<() => void>();

  /**
   * `withoutCarrier` is the state to report when there is no carrier at all; `parseElsewhere`
   * takes the parsing of large frames off the page's thread.
   */
  constructor(
    private readonly carrier: Carrier | null,
    withoutCarrier: "no-token" | "no-back-end" = "no-token",
    parseElsewhere: ParseElsewhere | null = null,
  ) {
    if (!carrier) {
      this.closedReason = NO_BACK_END;
      this.connection = withoutCarrier;
      return;
    }
    carrier.onFrame(frameDecoder((frame) => this.receive(frame), parseElsewhere));
    carrier.onReady(() => this.setConnection("open"));
    carrier.onClosed((closing) => this.close(closing));
  }

  get connectionState(): ConnectionState {
    return this.connection;
  }

  /** Tells `onChange` of every change of the connection state; gives the unsubscribe. */
  subscribeConnection(onChange: () => void): () => void {
    this.connectionListeners.add(onChange);
    return () => this.connectionListeners.delete(onChange);
  }

  get hasCarrier(): boolean {
    return this.carrier !== null;
  }

  get insideShell(): boolean {
    return this.carrier?.insideShell ?? false;
  }

  invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    if (this.closedReason !== null || !this.carrier) return Promise.reject(this.closedReason ?? NO_BACK_END);
    const id = this.nextCallId++;
    const carrier = this.carrier;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      try {
        carrier.send(encodeCall(id, cmd, args));
      } catch (error) {
        this.pending.delete(id);
        reject(error instanceof Error ? error.message : CONNECTION_CLOSED);
      }
    });
  }

  async listen<T = unknown>(event: string, handler: EventHandler<T>, targetLabel?: string): Promise<Unlisten> {
    const target: EventTarget = targetLabel === undefined ? { kind: "Any" } : { kind: "AnyLabel", label: targetLabel };
    const handlerId = this.nextHandlerId++;
    const listenerId = await this.invoke<number>("plugin:event|listen", { event, target, handler: handlerId });
    this.listeners.set(listenerId, handler as EventHandler);
    let removed = false;
    return async () => {
      if (removed) return;
      removed = true;
      this.listeners.delete(listenerId);
      await this.invoke("plugin:event|unlisten", { event, eventId: listenerId });
    };
  }

  /** Like listen, but unsubscribes before the first delivery. */
  async once<T = unknown>(event: string, handler: EventHandler<T>, targetLabel?: string): Promise<Unlisten> {
    let unlisten: Unlisten | null = null;
    let fired = false;
    unlisten = await this.listen<T>(
      event,
      (message) => {
        if (fired) return;
        fired = true;
        void unlisten?.();
        handler(message);
      },
      targetLabel,
    );
    return unlisten;
  }

  /** A channel to pass as a command argument; its messages reach `onMessage` in order. */
  channel<T = unknown>(onMessage: (message: T) => void): OrderedChannel<T> {
    const id = this.nextChannelId++;
    const channel = new OrderedChannel<T>(id, onMessage, () => this.channels.delete(id));
    this.channels.set(id, channel as OrderedChannel);
    return channel;
  }

  emit(event: string, payload?: unknown): Promise<void> {
    return this.invoke("plugin:event|emit", { event, payload });
  }

  private receive(frame: IncomingFrame): void {
    switch (frame.kind) {
      case "ok":
      case "err": {
        const call = this.pending.get(frame.id);
        if (!call) return;
        this.pending.delete(frame.id);
        if (frame.kind === "ok") call.resolve(frame.value);
        else call.reject(frame.error);
        return;
      }
      case "event":
        this.deliver(frame.event, frame.listenerId, frame.payload);
        return;
      case "channel-message":
        this.channels.get(frame.channel)?.receive(frame.index, frame.message);
        return;
      case "channel-end":
        this.channels.get(frame.channel)?.end(frame.index);
        return;
      case "ready":
        return;
    }
  }

  private deliver(event: string, listenerId: number, payload: unknown): void {
    const handler = this.listeners.get(listenerId);
    if (!handler) return;
    try {
      handler({ event, id: listenerId, payload });
    } catch (error) {
      console.error(`Event handler for ${event} failed:`, error);
    }
  }

  private setConnection(state: ConnectionState): void {
    if (this.connection === state) return;
    this.connection = state;
    for (const onChange of [...this.connectionListeners]) onChange();
  }

  private close({ reason, refused }: CarrierClosing): void {
    this.closedReason = reason;
    this.setConnection(refused ? "refused" : "closed");
    const calls = [...this.pending.values()];
    this.pending.clear();
    this.channels.clear();
    for (const call of calls) call.reject(reason);
  }
}
