// The messages between the page and the worker that holds the browser carrier's socket.
import type { CarrierClosing, ParsedFrame } from "./carrier";

export type ToSocketWorker = { open: { url: string; token: string } } | { send: string };

/**
 * `frames`: one or more frames in the order they came, each as text or, when large, parsed; the
 * long texts of a parsed one come ahead of it in pieces (`longText`, see json-worker/longTexts).
 */
export type FromSocketWorker = { frames: (string | ParsedFrame)[] } | { longText: string; last: boolean } | { ready: true } | { closed: CarrierClosing };
