// A long frame as the window serves it for fetching: its long texts first, apart and unescaped,
// then the rest of it as JSON with a mark in each text's place, then a line giving the rest's
// length in bytes and each text's. Only what is left is parsed as JSON, so a body of megabytes
// is decoded once and never unescaped here.
import { putBackLongTexts } from "./longTexts";

const NEWLINE = 0x0a;
// A text's first character is its own, even when it is a byte order mark.
const textDecoder = new TextDecoder("utf-8", { ignoreBOM: true });
const jsonDecoder = new TextDecoder();

/** The value a laid-out frame writes; throws when it is not one. */
export function laidOutValue(bytes: Uint8Array): unknown {
  const newline = bytes.lastIndexOf(NEWLINE);
  if (newline < 0) throw new Error("not a laid-out frame");
  const sizes: unknown = JSON.parse(jsonDecoder.decode(bytes.subarray(newline + 1)));
  if (!Array.isArray(sizes) || !sizes.every((size) => Number.isSafeInteger(size) && size >= 0)) throw new Error("not a laid-out frame");
  const [restBytes, ...textBytes] = sizes as number[];
  if (restBytes > newline || textBytes.reduce((sum, size) => sum + size, restBytes) !== newline) throw new Error("not a laid-out frame");
  let at = 0;
  const texts = textBytes.map((size) => textDecoder.decode(bytes.subarray(at, (at += size))));
  return putBackLongTexts(JSON.parse(jsonDecoder.decode(bytes.subarray(at, newline))), texts);
}

/** The value of the laid-out frame at an address of the page's own origin; rejects when it cannot be had. */
export async function fetchedFrame(address: string): Promise<unknown> {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`${address}: ${response.status}`);
  return laidOutValue(new Uint8Array(await response.arrayBuffer()));
}
