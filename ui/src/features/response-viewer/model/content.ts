// What a response body is and how it is shown, copied and downloaded.
import type { ResponseRecord } from "@/features/sending";
import type { ShownText } from "./codeLimits";

export type ContentKind = "json" | "html" | "image" | "xml" | "text";
export type CodeLanguage = "json" | "html" | "xml" | "text";

/** From the first header named content-type in any case; no header means text. */
export function contentKind(headers: Record<string, string>): ContentKind {
  const name = Object.keys(headers).find((key) => key.toLowerCase() === "content-type");
  const type = name === undefined ? "" : headers[name].toLowerCase();
  if (type.includes("application/json")) return "json";
  if (type.includes("text/html")) return "html";
  if (type.includes("image/")) return "image";
  if (type.includes("application/xml") || type.includes("text/xml")) return "xml";
  return "text";
}

export function downloadFileName(kind: ContentKind, now: number): string {
  const extension = kind === "json" ? "json" : kind === "html" ? "html" : "txt";
  return `response-${now}.${extension}`;
}

export function bodyText(response: ResponseRecord): string {
  return typeof response.rawBody === "string" ? response.rawBody : (response.body ?? "");
}

/** A JSON body that did not parse arrives with its own text as `data`. */
function parsedJson(response: ResponseRecord): { value: unknown } | null {
  if (!response.isJson || response.data === undefined) return null;
  if (typeof response.data === "string" && response.data === bodyText(response)) return null;
  return { value: response.data };
}

function writtenJson(value: unknown): string | null {
  try {
    return JSON.stringify(value, null, 2) ?? null;
  } catch {
    return null;
  }
}

export interface PrettyView {
  text: ShownText;
  language: CodeLanguage;
}

/** The language Pretty colours a body in; a JSON body that does not parse shows as text. */
export function prettyLanguage(response: ResponseRecord): CodeLanguage {
  const kind = contentKind(response.headers);
  return kind === "json" || kind === "html" ? kind : "text";
}

/** The Pretty view of a JSON body from its re-indented text, or null when it did not parse. */
export function prettyJsonView(response: ResponseRecord, indented: ShownText | null): PrettyView {
  return indented === null ? { text: bodyText(response), language: "text" } : { text: indented, language: prettyLanguage(response) };
}

/** The Pretty mode's text and colouring: parsed JSON re-indented, anything else as it came. */
export function prettyView(response: ResponseRecord): PrettyView {
  if (!response.isJson) return { text: bodyText(response), language: prettyLanguage(response) };
  const parsed = parsedJson(response);
  return prettyJsonView(response, parsed === null ? null : writtenJson(parsed.value));
}
