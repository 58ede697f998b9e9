// What the inspector and the exports say of a body the proxy kept only in part.
import { formatSize } from "./format";
import type { SessionDetail } from "./records";

const utf8Size = (text: string) => new TextEncoder().encode(text).length;

/** The bytes of a shown body: base64 decoded for a "data:" URL, UTF-8 otherwise. */
export function shownBodyBytes(body: string): number {
  if (!body.startsWith("data:")) return utf8Size(body);
  const base64 = body.slice(body.indexOf(",") + 1);
  const padding = base64.endsWith("==") ? 2 : base64.endsWith("=") ? 1 : 0;
  return Math.floor((base64.length * 3) / 4) - padding;
}

/** The line shown over a cut body; null for a body kept whole. */
export function bodyCutNotice(cut: boolean | undefined, body: string | null | undefined, fullSize: number): string | null {
  if (!cut) return null;
  const kept = body ? shownBodyBytes(body) : 0;
  // Text mended into valid UTF-8 can outgrow the bytes kept; then the kept length is not known.
  if (kept > 0 && kept < fullSize) {
    const [shownKept, shownFull] = [formatSize(kept), formatSize(fullSize)];
    // Rounded alike, the two would read as a whole body.
    if (shownKept === shownFull) return `Only the first ${kept} B of ${fullSize} B were kept`;
    return `Only the first ${shownKept} of ${shownFull} were kept`;
  }
  return `This body of ${formatSize(fullSize)} was not kept whole`;
}

/** Why a copy, replay or editor tab of the request would not be what was sent; null when it would. */
export const requestCutReason = (detail: Pick<SessionDetail, "requestBodyCut">): string | null =>
  detail.requestBodyCut ? "Only the first part of the request body was kept" : null;
