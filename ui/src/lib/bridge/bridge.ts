// The one bridge of the page: commands, events and shell features, whichever carrier runs it.
import { IPC_TOKEN_KEY, desktopCarrier, socketCarrier, workerSocketCarrier, type Carrier, type CarrierWorker } from "./carrier";
import { pageJsonWorker } from "@/lib/json-worker";
import { BridgeClient } from "./client";

export type { ConnectionState, EventHandler, EventMessage, Unlisten } from "./client";
export { subscription } from "./subscription";

function pickCarrier(): Carrier | null {
  if (typeof window === "undefined") return null;
  const desktop = desktopCarrier(window as never, (address) => pageJsonWorker().parseAt(address));
  if (desktop) return desktop;
  const token = window.sessionStorage.getItem(IPC_TOKEN_KEY);
  if (token === null) return null;
  const scheme = window.location.protocol === "https:" ? "wss:" : "ws:";
  const url = `${scheme}//${window.location.host}/ipc`;
  // In a worker, the socket takes in large frames without holding the page.
  const worker = socketWorker();
  return worker ? workerSocketCarrier(url, token, worker) : socketCarrier(url, token);
}

function socketWorker(): CarrierWorker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./socket.worker.ts", import.meta.url), { type: "module" }) as unknown as CarrierWorker;
  } catch {
    return null;
  }
}

let client: BridgeClient | null = null;

function bridge(): BridgeClient {
  // A page without a carrier is an error only where a back end serves it: the bare development
  // server has none to reach.
  client ??= new BridgeClient(pickCarrier(), import.meta.env.DEV ? "no-back-end" : "no-token", (text) => pageJsonWorker().parse(text));
  return client;
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge().invoke<T>(cmd, args);
}

export function listen<T = unknown>(event: string, handler: import("./client").EventHandler<T>, targetLabel?: string) {
  return bridge().listen<T>(event, handler, targetLabel);
}

export function once<T = unknown>(event: string, handler: import("./client").EventHandler<T>, targetLabel?: string) {
  return bridge().once<T>(event, handler, targetLabel);
}

/** An ordered channel to hand to a command as an argument (the update download's progress). */
export function channel<T = unknown>(onMessage: (message: T) => void) {
  return bridge().channel<T>(onMessage);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return bridge().emit(event, payload);
}

/** Whether the page runs in the desktop window (false in a plain browser). */
export function isInsideShell(): boolean {
  return bridge().insideShell;
}

/** Whether a carrier to the back end exists (false on the bare development server). */
export function hasBackEnd(): boolean {
  return bridge().hasCarrier;
}

/** Where the page stands with its back end; reading it first opens the carrier. */
export function connectionStatus(): import("./client").ConnectionState {
  return bridge().connectionState;
}

/** Calls `onChange` when connectionStatus() changes; for useSyncExternalStore. */
export function subscribeConnection(onChange: () => void): () => void {
  return bridge().subscribeConnection(onChange);
}
