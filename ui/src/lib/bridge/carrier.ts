import { encodeToken, parseIncoming } from "./frames";
import { longTextReceiver } from "@/lib/json-worker/longTexts";
import type { FromSocketWorker, ToSocketWorker } from "./socketWorkerProtocol";

// The two ways frames travel between page and back end. Everything above this module is identical
// for both.

/** How a carrier stopped: `refused` when the back end turned the page's secret away. */
export interface CarrierClosing {
  reason: string;
  refused: boolean;
}

/**
 * A large frame a carrier had parsed away from the page's thread: already parsed, or still being
 * parsed (a frame that cannot be had rejects, and is dropped like one that does not parse).
 */
export type ParsedFrame = { parsed: unknown } | { parsing: Promise<unknown> };

export interface Carrier {
  /** True in the desktop window, false in a plain browser tab (the browser carrier). */
  readonly insideShell: boolean;
  /** Throws when the carrier can no longer carry frames. */
  send(text: string): void;
  /** Called once with the function that receives every frame from the back end. */
  onFrame(receive: (frame: string | ParsedFrame) => void): void;
  /** Called once with the function told when the back end has accepted the page. */
  onReady(ready: () => void): void;
  /** Called once with the function told when the carrier can carry no more frames. */
  onClosed(closed: (closing: CarrierClosing) => void): void;
}

export const IPC_TOKEN_KEY = "quorvelin_ipc_token";
export const CONNECTION_CLOSED = "The connection to the Quorvelin back end was closed.";
export const NO_BACK_END = "The Quorvelin back end is not available in this page.";

/** The close code the back end answers a wrong or missing secret with (policy violation). */
export const REFUSED_CLOSE_CODE = 1008;

interface WebkitHost {
  /** Put into the window's top frame by the shell: posts a frame with the window's secret. */
  __quorvelinPost?: (text: string) => void;
  /** Called by the shell's scripts with each whole frame. */
  __quorvelinReceive?: (text: string) => void;
  /** Called by the shell's script for a frame too long for a script: where to fetch it, once. */
  __quorvelinFetchFrame?: (address: string) => void;
}

/** Fetches a JSON text from an address of the page's own origin and parses it, off the page's thread. */
export type FetchElsewhere = (address: string) => Promise<unknown>;

/**
 * The desktop window: the shell's posting function one way, script evaluation the other. A long
 * frame comes by address instead, fetched and parsed by `fetchElsewhere`, so its text never
 * passes through the page's thread.
 */
export function desktopCarrier(host: WebkitHost, fetchElsewhere: FetchElsewhere): Carrier | null {
  const post = host.__quorvelinPost;
  if (!post) return null;
  return {
    insideShell: true,
    send: (text) => post(text),
    onFrame: (receive) => {
      host.__quorvelinReceive = (text) => receive(text);
      host.__quorvelinFetchFrame = (address) => receive({ parsing: fetchElsewhere(address) });
    },
    // The window's handler is there from the start and never goes away.
    onReady: (ready) => ready(),
    onClosed: () => {},
  };
}

/** The three functions a carrier is given by its client, each a no-op until given. */
function carrierListeners() {
  const listeners = {
    receive: (_frame: string | ParsedFrame): void => {},
    accepted: (): void => {},
    closed: (_closing: CarrierClosing): void => {},
  };
  const given: Pick<Carrier, "onFrame" | "onReady" | "onClosed"> = {
    onFrame: (receive) => void (listeners.receive = receive),
    onReady: (accepted) => void (listeners.accepted = accepted),
    onClosed: (closed) => void (listeners.closed = closed),
  };
  return { listeners, given };
}

/**
 * The browser carrier: a WebSocket to /ipc. The secret goes first; frames sent before the back
 * end says ready wait in order.
 */
export function socketCarrier(
  url: string,
  token: string,
  makeSocket: (url: string) => WebSocket = (u) => new WebSocket(u),
): Carrier {
  const socket = makeSocket(url);
  const waiting: string[] = [];
  let ready = false;
  let isClosed = false;
  const { listeners, given } = carrierListeners();

  socket.addEventListener("open", () => socket.send(encodeToken(token)));
  socket.addEventListener("message", (event: MessageEvent) => {
    const text = typeof event.data === "string" ? event.data : "";
    if (ready) {
      listeners.receive(text);
    } else if (parseIncoming(text)?.kind === "ready") {
      ready = true;
      for (const frame of waiting.splice(0)) socket.send(frame);
      listeners.accepted();
    }
  });
  socket.addEventListener("close", (event: Event) => {
    isClosed = true;
    waiting.length = 0;
    const code = (event as CloseEvent).code;
    listeners.closed({ reason: CONNECTION_CLOSED, refused: !ready && code === REFUSED_CLOSE_CODE });
  });

  return {
    insideShell: false,
    send: (text) => {
      if (isClosed) throw new Error(CONNECTION_CLOSED);
      if (ready) socket.send(text);
      else waiting.push(text);
    },
    ...given,
  };
}

/** The part of a dedicated worker the socket worker carrier uses. */
export interface CarrierWorker {
  postMessage(message: ToSocketWorker): void;
  onmessage: ((event: { data: FromSocketWorker }) => void) | null;
  onerror: ((event: { preventDefault(): void }) => void) | null;
}

/**
 * The browser carrier with its socket in a worker (see socket.worker.ts): the same frames, the
 * large ones already parsed. A worker that fails closes the carrier.
 */
export function workerSocketCarrier(url: string, token: string, worker: CarrierWorker): Carrier {
  let isClosed = false;
  const { listeners, given } = carrierListeners();
  const close = (closing: CarrierClosing) => {
    if (isClosed) return;
    isClosed = true;
    listeners.closed(closing);
  };

  const longTexts = longTextReceiver();
  worker.onmessage = ({ data: message }) => {
    if ("longText" in message) longTexts.piece(message.longText, message.last);
    else if ("frames" in message)
      for (const frame of message.frames) listeners.receive(typeof frame === "object" && "parsed" in frame ? { parsed: longTexts.putBack(frame.parsed) } : frame);
    else if ("ready" in message) listeners.accepted();
    else close(message.closed);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    close({ reason: CONNECTION_CLOSED, refused: false });
  };
  worker.postMessage({ open: { url, token } });

  return {
    insideShell: false,
    send: (text) => {
      if (isClosed) throw new Error(CONNECTION_CLOSED);
      worker.postMessage({ send: text });
    },
    ...given,
  };
}
