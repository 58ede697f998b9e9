// Summaries for the tests of this feature.
import type { SessionDetail, SessionSummary } from "./records";

let next = 1;

export function summary(fields: Partial<SessionSummary> = {}): SessionSummary {
  const sequence = next++;
  return {
    id: `id-${sequence}`,
    sequence,
    method: "GET",
    url: "http://example.test/",
    host: "example.test",
    path: "/",
    protocol: "HTTP",
    status: 200,
    statusText: "OK",
    contentType: "application/json",
    requestSize: 0,
    responseSize: 10,
    time: 5,
    timestamp: "2026-12-16T10:00:00+00:00",
    ...fields,
  };
}

export function detail(fields: Partial<SessionDetail> = {}): SessionDetail {
  return {
    ...summary(),
    requestHeaders: { host: "example.test", accept: "*/*" },
    requestBody: null,
    responseHeaders: { "content-type": "application/json" },
    responseBody: '{"ok":true}',
    isResponseJson: true,
    ...fields,
  };
}
