// The raw HTTP message the request stands for.
import type { HttpRequest } from "@/features/workspace";
import { formFields, headerMap, targetUrl, upperMethod } from "./requestParts";

function messageBody(request: HttpRequest): string {
  switch (request.bodyType) {
    case "json":
    case "raw":
      return request.bodyContent;
    case "x-www-form-urlencoded":
      return formFields(request)
        .map((f) => `${encodeURIComponent(f.key)}=${encodeURIComponent(f.value)}`)
        .join("&");
    case "form-data":
      return "[Multipart Form Data Content]";
    default:
      return "";
  }
}

/** Throws the URL parser's error for a URL that does not parse, such as one starting with a placeholder. */
export function httpSnippet(request: HttpRequest): string {
  const url = new URL(targetUrl(request));
  const version = request.httpVersion === "http2" ? "HTTP/2" : "HTTP/1.1";
  let text = `${request.method} ${url.pathname}${url.search} ${version}\n`;
  text += `Host: ${url.host}\n`;
  for (const [name, value] of headerMap(request)) text += `${name}: ${value}\n`;
  // HEAD included: only GET goes without a body here.
  if (upperMethod(request) !== "GET" && request.bodyType !== "none") text += `\n${messageBody(request)}`;
  return text;
}
