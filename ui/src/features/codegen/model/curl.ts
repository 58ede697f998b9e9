// A cURL command, one option per line; every value is one single-quoted shell word.
import type { HttpRequest } from "@/features/workspace";
import { shellQuote } from "./literals";
import { bodyApplies, formFields, headerMap, targetUrl, timeoutSeconds, type FormField } from "./requestParts";

/** curl sends "-H 'Name:'" as a removal; "Name;" is its way to send a header with an empty value. */
const headerOption = (name: string, value: string) => `-H ${shellQuote(value === "" ? `${name};` : `${name}: ${value}`)}`;

/** --form reads "@file" and "<file" values and ";type=" suffixes; --form-string sends the text as typed. */
function formOption(field: FormField): string {
  if (!field.isFile) return `--form-string ${shellQuote(`${field.key}=${field.value}`)}`;
  const path = `/path/to/${field.fileName ?? "file"}`.replace(/[\\"]/g, "\\$&");
  return `--form ${shellQuote(`${field.key}=@"${path}"`)}`;
}

/** A plain method name stays bare, as people write it; anything else is quoted. */
const methodWord = (method: string) => (/^[A-Za-z0-9_-]+$/.test(method) ? method : shellQuote(method));

function bodyOptions(request: HttpRequest): string[] {
  if (!bodyApplies(request)) return [];
  switch (request.bodyType) {
    case "json":
    case "raw":
      // --data-raw, as -d would read a file for a body starting with "@".
      return [`--data-raw ${shellQuote(request.bodyContent)}`];
    case "x-www-form-urlencoded":
      // curl encodes the value but not the name, and an "@" in the name would read a file.
      return formFields(request).map((f) => `--data-urlencode ${shellQuote(`${encodeURIComponent(f.key)}=${f.value}`)}`);
    case "form-data":
      return formFields(request).map(formOption);
    default:
      return [];
  }
}

export function curlSnippet(request: HttpRequest): string {
  const url = targetUrl(request);
  const options: string[] = [];
  // Brackets and braces in a URL are curl's globbing patterns unless it is told otherwise.
  if (/[[\]{}]/.test(url)) options.push("--globoff");
  if (request.httpVersion === "http1") options.push("--http1.1");
  if (request.httpVersion === "http2") options.push("--http2");
  if (request.followRedirects !== false) {
    options.push("-L");
    if (request.maxRedirects !== undefined) options.push(`--max-redirs ${request.maxRedirects}`);
  }
  const seconds = timeoutSeconds(request);
  if (seconds !== null) options.push(`--max-time ${Math.ceil(seconds)}`);
  if (request.verifySSL === false) options.push("--insecure");
  for (const [name, value] of headerMap(request)) options.push(headerOption(name, value));
  options.push(...bodyOptions(request));
  return [`curl -X ${methodWord(request.method)} ${shellQuote(url)}`, ...options.map((o) => `  ${o}`)].join(" \\\n");
}
