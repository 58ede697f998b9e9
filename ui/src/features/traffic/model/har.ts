// The sessions as a HAR 1.2 log. Sizes and timings the capture does not know are -1, as the format asks.
import { capturedHeader } from "./headers";
import { requestCutReason } from "./bodyCut";
import type { SessionDetail } from "./records";

interface NameValue {
  name: string;
  value: string;
}

const pairs = (headers: Record<string, string>): NameValue[] => Object.entries(headers).map(([name, value]) => ({ name, value }));

function queryString(url: string): NameValue[] {
  try {
    return [...new URL(url).searchParams].map(([name, value]) => ({ name, value }));
  } catch {
    return [];
  }
}

const utf8Size = (text: string) => new TextEncoder().encode(text).length;

/**
 * A tunnel is captured with its target alone ("127.0.0.1:34601"), which is no URL: the log names it
 * in URL form, as a client reaching it would (port 80 in the clear, else over TLS).
 */
function harUrl(detail: Pick<SessionDetail, "method" | "url">): string {
  if (detail.method.toUpperCase() !== "CONNECT" || /^[a-z][a-z\d+.-]*:\/\//i.test(detail.url)) return detail.url;
  const scheme = /:80$/.test(detail.url) ? "http" : "https";
  return `${scheme}://${detail.url}`;
}

const RESPONSE_CUT = "Only the first part of the response body was kept";

function harRequest(detail: SessionDetail) {
  const body = detail.requestBody ?? "";
  const cut = requestCutReason(detail);
  return {
    method: detail.method,
    url: harUrl(detail),
    httpVersion: "HTTP/1.1",
    headers: pairs(detail.requestHeaders),
    queryString: queryString(detail.url),
    cookies: [],
    headersSize: -1,
    bodySize: cut ? detail.requestSize : utf8Size(body),
    ...(body !== "" && {
      postData: { mimeType: capturedHeader(detail.requestHeaders, "content-type") ?? "text/plain", text: body, ...(cut && { comment: cut }) },
    }),
  };
}

function harResponse(detail: SessionDetail) {
  return {
    status: detail.status ?? 0,
    statusText: detail.statusText ?? "",
    httpVersion: "HTTP/1.1",
    headers: pairs(detail.responseHeaders),
    cookies: [],
    content: {
      size: detail.responseSize,
      mimeType: detail.contentType ?? "",
      text: detail.responseBody ?? "",
      ...(detail.responseBodyCut && { comment: RESPONSE_CUT }),
    },
    redirectURL: capturedHeader(detail.responseHeaders, "location") ?? "",
    headersSize: -1,
    bodySize: detail.responseSize,
  };
}

export function harDocument(details: readonly SessionDetail[]) {
  return {
    log: {
      version: "1.2",
      creator: { name: "Tolvaro Quorvelin", version: "1.0" },
      entries: details.map((detail) => ({
        startedDateTime: detail.timestamp,
        time: detail.time,
        request: harRequest(detail),
        response: harResponse(detail),
        cache: {},
        timings: { blocked: -1, dns: -1, connect: -1, ssl: -1, send: 0, wait: detail.time, receive: 0 },
      })),
    },
  };
}
