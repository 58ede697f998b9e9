// The Pretty view of the shown response. A large JSON body is re-indented in the JSON worker, so
// the page stays responsive meanwhile; until it is done there is no view (null). Of a text longer
// than the view shows, only the part shown comes back: the whole is written again when copied.
import { useEffect, useMemo, useState } from "react";
import { isLargeBody, type ResponseRecord } from "@/features/sending";
import { pageJsonWorker, type JsonOffThread } from "@/lib/json-worker";
import { DISPLAY_LIMIT, type ShownText } from "../model/codeLimits";
import { bodyText, prettyJsonView, prettyView, type PrettyView } from "../model/content";

export function usePrettyView(response: ResponseRecord, worker: () => JsonOffThread = pageJsonWorker): PrettyView | null {
  const offThread = response.isJson && isLargeBody(response);
  const atOnce = useMemo(() => (offThread ? null : prettyView(response)), [response, offThread]);
  const [formatted, setFormatted] = useState<{ of: ResponseRecord; view: PrettyView } | null>(null);

  useEffect(() => {
    if (!offThread) return;
    let shown = true;
    const body = bodyText(response);
    // A response no longer shown is not written for: the worker's work and memory go at once.
    const abandon = new AbortController();
    worker()
      .prettyHead(body, DISPLAY_LIMIT, abandon.signal)
      .then(
        ({ head, length }): ShownText => (head.length < length ? { head, length, whole: () => worker().pretty(body) } : head),
      )
      .then(
        (text) => prettyJsonView(response, text),
        () => prettyJsonView(response, null),
      )
      .then((view) => {
        if (shown) setFormatted({ of: response, view });
      });
    return () => {
      shown = false;
      abandon.abort();
      // The last view is let go at once, not kept until the next one is done.
      setFormatted(null);
    };
  }, [response, offThread, worker]);

  return atOnce ?? (formatted?.of === response ? formatted.view : null);
}
