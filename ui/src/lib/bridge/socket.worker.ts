// The browser carrier's socket, run in a worker: the frames of megabytes are received and parsed
// here, so the page's thread only takes in their values. Smaller frames pass on as text; frames
// that come in a flood pass on gathered (see frameGatherer).
import { socketCarrier, type ParsedFrame } from "./carrier";
import { frameGatherer } from "./frameGatherer";
import { LARGE_FRAME_CHARS } from "./frameDecoder";
import { longTextSender } from "@/lib/json-worker/longTexts";
import type { FromSocketWorker, ToSocketWorker } from "./socketWorkerProtocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<ToSocketWorker>) => void) | null; postMessage(message: FromSocketWorker): void };

let send: ((text: string) => void) | null = null;
// Everything goes to the page through it, in order: what follows a large frame waits for its pieces.
const sender = longTextSender();
const post = (message: FromSocketWorker) => sender.after(() => scope.postMessage(message));

scope.onmessage = ({ data: message }) => {
  if ("taken" in message) return sender.taken();
  if ("open" in message) {
    const carrier = socketCarrier(message.open.url, message.open.token);
    const frames = frameGatherer<string | ParsedFrame>((gathered) => post({ frames: gathered }));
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
      sender.send(
        parsed,
        (longText, last) => scope.postMessage({ longText, last }),
        (marked) => scope.postMessage({ frames: [{ parsed: marked }] }),
      );
    });
    carrier.onReady(() => {
      frames.flush();
      post({ ready: true });
    });
    carrier.onClosed((closing) => {
      frames.flush();
      post({ closed: closing });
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
