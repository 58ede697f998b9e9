// Parses, or parses and re-indents, a JSON text away from the page's thread; or fetches one and
// parses it. A text that does not parse, or cannot be fetched, answers `failed`.
import { takeOutLongTexts } from "./longTexts";
import { fetchedFrame } from "./laidOutFrame";
import { prettyHead } from "./prettyHead";
import { pieces, type JsonJob, type JsonReply } from "./protocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<JsonJob>) => void) | null; postMessage(reply: JsonReply): void };
const arriving = new Map<number, string[]>();

/** A parsed value goes to the page with its long texts ahead of it. */
function deliver(id: number, value: unknown): void {
  const marked = takeOutLongTexts(value, (longText, last) => scope.postMessage({ id, longText, last }));
  scope.postMessage({ id, value: marked });
}

function answer(job: JsonJob, text: string): void {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    scope.postMessage({ id: job.id, failed: true });
    return;
  }
  if (job.kind !== "pretty") return deliver(job.id, value);
  const { head, length } = prettyHead(value, job.upTo);
  const cut = pieces(head);
  cut.forEach((piece, index) => scope.postMessage({ id: job.id, piece, last: index === cut.length - 1, length }));
}

scope.onmessage = ({ data: job }) => {
  if (job.kind === "fetch") {
    fetchedFrame(job.address).then(
      (value) => deliver(job.id, value),
      () => scope.postMessage({ id: job.id, failed: true }),
    );
    return;
  }
  const received = arriving.get(job.id) ?? [];
  received.push(job.piece);
  if (!job.last) return void arriving.set(job.id, received);
  arriving.delete(job.id);
  answer(job, received.join(""));
};
