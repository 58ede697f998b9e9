// Parses, or parses and re-indents, a JSON text away from the page's thread. A text that does not
// parse answers `failed`.
import { pieces, type JsonJob, type JsonReply } from "./protocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<JsonJob>) => void) | null; postMessage(reply: JsonReply): void };
const arriving = new Map<number, string[]>();

scope.onmessage = ({ data: job }) => {
  const received = arriving.get(job.id) ?? [];
  received.push(job.piece);
  if (!job.last) return void arriving.set(job.id, received);
  arriving.delete(job.id);
  let value: unknown;
  try {
    value = JSON.parse(received.join(""));
  } catch {
    scope.postMessage({ id: job.id, failed: true });
    return;
  }
  if (job.kind === "parse") return scope.postMessage({ id: job.id, value });
  const cut = pieces(JSON.stringify(value, null, 2));
  cut.forEach((piece, index) => scope.postMessage({ id: job.id, piece, last: index === cut.length - 1 }));
};
