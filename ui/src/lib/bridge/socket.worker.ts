// The browser carrier's socket, run in a worker: the frames of megabytes are received and parsed
// here, so the page's thread only takes in their values. Smaller frames pass on as text; frames
// that come in a flood pass on gathered (see frameGatherer).
import { socketCarrier, type ParsedFrame } from "./carrier";
import { frameGatherer } from "./frameGatherer";
import { LARGE_FRAME_CHARS } from "./frameDecoder";
import { takeOutLongTexts } from "@/lib/json-worker/longTexts";
import type { FromSocketWorker, ToSocketWorker } from "./socketWorkerProtocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<ToSocketWorker>) => void) | null; postMessage(message: FromSocketWorker): void };

let send: ((text: string) => void) | null = null;

scope.onmessage = ({ data: message }) => {
  if ("open" in message) {
    const carrier = socketCarrier(message.open.url, message.open.token);
    const frames = frameGatherer<string | ParsedFrame>((gathered) => scope.postMessage({ frames: gathered }));
    carrier.onFrame((text) => {
      if (typeof text !== "string") return frames.push(text);
      if (text.length <= LARGE_FRAME_CHARS) return frames.push(text);
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        return; // Not JSON: no frame, as on the page's thread.
      }
      // The frames before it go first, then its long texts, then the frame.
      frames.flush();
      frames.push({ parsed: takeOutLongTexts(parsed, (longText, last) => scope.postMessage({ longText, last })) });
    });
    carrier.onReady(() => {
      frames.flush();
      scope.postMessage({ ready: true });
    });
    carrier.onClosed((closing) => {
      frames.flush();
      scope.postMessage({ closed: closing });
    });
    send = (text) => carrier.send(text);
    return;
  }
  try {
    send?.(message.send);
  } catch {
    // The socket is closed; the page has been told or is about to be.
  }
};
