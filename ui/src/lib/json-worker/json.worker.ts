// Parses, or parses and re-indents, a JSON text away from the page's thread. A text that does not
// parse answers `failed`.
import type { JsonJob, JsonReply } from "./protocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<JsonJob>) => void) | null; postMessage(reply: JsonReply): void };

scope.onmessage = ({ data: job }) => {
  let value: unknown;
  try {
    value = JSON.parse(job.text);
  } catch {
    scope.postMessage({ id: job.id, failed: true });
    return;
  }
  if (job.kind === "parse") scope.postMessage({ id: job.id, value });
  else scope.postMessage({ id: job.id, value: JSON.stringify(value, null, 2) });
};
