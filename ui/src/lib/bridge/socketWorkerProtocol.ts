// The messages between the page and the worker that holds the browser carrier's socket.
import type { CarrierClosing } from "./carrier";

export type ToSocketWorker = { open: { url: string; token: string } } | { send: string };

export type FromSocketWorker = { frame: string } | { parsed: unknown } | { ready: true } | { closed: CarrierClosing };
