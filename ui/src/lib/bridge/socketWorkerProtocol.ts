// The messages between the page and the worker that holds the browser carrier's socket.
import type { CarrierClosing, ParsedFrame } from "./carrier";

/** `taken`: the page took a long text's piece. */
export type ToSocketWorker = { open: { url: string; token: string } } | { send: string } | { taken: true };

/**
 * `frames`: one or more frames in the order they came, each as text or, when large, parsed; the
 * long texts of a parsed one come ahead of it in pieces (`longText`, see json-worker/longTexts),
 * each answered with `taken`.
 */
export type FromSocketWorker = { frames: (string | ParsedFrame)[] } | { longText: string; last: boolean } | { ready: true } | { closed: CarrierClosing };
