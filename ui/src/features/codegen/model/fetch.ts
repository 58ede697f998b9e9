// JavaScript using Fetch: an options object, then the fetch call.
import type { HttpRequest } from "@/features/workspace";
import { doubleQuoted, jsSingleQuoted, objectLiteral } from "./literals";
import { bodyApplies, formFields, headerMap, targetUrl } from "./requestParts";

function notes(request: HttpRequest): string[] {
  const lines: string[] = [];
  if (request.httpVersion === "http2") lines.push("// Note: HTTP/2 is negotiated automatically by the browser/runtime via ALPN.");
  if (request.maxRedirects !== undefined || request.followRedirects === false)
    lines.push("// Note: Fetch API does not support controlling redirects beyond follow/manual/error.");
  if (request.followRedirects === false) lines.push("//   To prevent redirects, use: redirect: 'manual'");
  return lines;
}

/** The object literal's inner lines at two spaces, its closing brace at the line's start. */
const headersLine = (entries: [string, string][]) => `  headers: ${objectLiteral(entries)},`;

function bodyLine(request: HttpRequest): string[] {
  switch (request.bodyType) {
    case "json":
    case "raw":
      // Sent as the text typed, byte for byte; the JSON is never evaluated as code.
      return [`  body: ${doubleQuoted(request.bodyContent)},`];
    case "x-www-form-urlencoded": {
      const fields = formFields(request).map((f) => `    ${doubleQuoted(f.key)}: ${doubleQuoted(f.value)}`);
      return ["  body: new URLSearchParams({", fields.join(",\n"), "  }),"].filter((line) => line !== "");
    }
    default:
      return [];
  }
}

function fetchCall(request: HttpRequest): string[] {
  return [
    `fetch(${jsSingleQuoted(targetUrl(request))}, options)`,
    "  .then(response => response.json())",
    "  .then(response => console.log(response))",
    "  .catch(err => console.error(err));",
  ];
}

function multipartSnippet(request: HttpRequest, headers: [string, string][]): string[] {
  return [
    "const form = new FormData();",
    ...formFields(request).map((f) => `form.append(${doubleQuoted(f.key)}, ${doubleQuoted(f.value === "" ? "[FILE]" : f.value)});`),
    "",
    "const options = {",
    `  method: ${jsSingleQuoted(request.method)},`,
    // FormData sets its own Content-Type, with the boundary.
    headersLine(headers.filter(([name]) => name !== "Content-Type")),
    "};",
    "",
    "options.body = form;",
    "",
    ...fetchCall(request),
  ];
}

export function fetchSnippet(request: HttpRequest): string {
  const headers = [...headerMap(request)];
  const withBody = bodyApplies(request);
  const snippet =
    withBody && request.bodyType === "form-data"
      ? multipartSnippet(request, headers)
      : [
          "const options = {",
          `  method: ${jsSingleQuoted(request.method)},`,
          headersLine(headers),
          ...(withBody ? bodyLine(request) : []),
          "};",
          "",
          ...fetchCall(request),
        ];
  const noteLines = notes(request);
  return [...noteLines, ...(noteLines.length > 0 ? [""] : []), ...snippet].join("\n");
}
