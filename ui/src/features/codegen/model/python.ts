// Python with Requests, or with httpx when the request asks for HTTP/2.
import type { HttpRequest } from "@/features/workspace";
import { doubleQuoted, objectLiteral } from "./literals";
import { bodyApplies, formFields, headerMap, targetUrl, timeoutSeconds, type FormField } from "./requestParts";

interface Payload {
  lines: string[];
  argument: string;
}

function fileTuple(field: FormField): string {
  if (!field.isFile) return `  (${doubleQuoted(field.key)}, (None, ${doubleQuoted(field.value)})),`;
  const name = doubleQuoted(field.fileName ?? "filename");
  return `  (${doubleQuoted(field.key)}, (${name}, open('/path/to/file', 'rb'), 'application/octet-stream')),`;
}

/**
 * JSON and raw text go as a string literal of the typed text, so the server gets it byte for byte
 * and nothing of it is read as Python. Requests takes bytes as `data`, httpx as `content`.
 */
function payload(request: HttpRequest, library: "requests" | "httpx"): Payload | null {
  if (!bodyApplies(request)) return null;
  switch (request.bodyType) {
    case "json":
    case "raw":
      return { lines: [`payload = ${doubleQuoted(request.bodyContent)}`, ""], argument: `, ${library === "httpx" ? "content" : "data"}=payload.encode("utf-8")` };
    case "x-www-form-urlencoded":
      return { lines: [`payload = ${objectLiteral(formFields(request).map((f) => [f.key, f.value]))}`, ""], argument: ", data=payload" };
    case "form-data":
      if (library === "httpx") return null;
      return { lines: ["files = [", ...formFields(request).map(fileTuple), "]", ""], argument: ", files=files" };
    default:
      return null;
  }
}

function opening(request: HttpRequest, imports: string[]): { lines: string[]; headersArgument: string } {
  const headers = [...headerMap(request)];
  const lines = [...imports, "", `url = ${doubleQuoted(targetUrl(request))}`, ""];
  if (headers.length === 0) return { lines, headersArgument: "" };
  return { lines: [...lines, `headers = ${objectLiteral(headers)}`, ""], headersArgument: ", headers=headers" };
}

function httpxSnippet(request: HttpRequest): string {
  const { lines, headersArgument } = opening(request, ["# HTTP/2 requires the httpx library: pip install httpx[http2]", "import httpx"]);
  const body = payload(request, "httpx");
  let redirects = "";
  if (request.followRedirects === false) redirects = ", follow_redirects=False";
  else if (request.maxRedirects !== undefined) redirects = `, follow_redirects=True, max_redirects=${request.maxRedirects}`;
  const seconds = timeoutSeconds(request);
  const timeout = seconds === null ? "" : `, timeout=${seconds}`;
  const call = `response = httpx.request(${doubleQuoted(request.method)}, url${headersArgument}${body?.argument ?? ""}${redirects}${timeout}, http2=True)`;
  return [...lines, ...(body?.lines ?? []), call, "", "print(response.text)"].join("\n");
}

function requestsSnippet(request: HttpRequest): string {
  const { lines, headersArgument } = opening(request, ["import requests"]);
  const body = payload(request, "requests");
  const args = `url${headersArgument}${body?.argument ?? ""}`;
  const method = doubleQuoted(request.method);
  const seconds = timeoutSeconds(request);
  const shared = request.followRedirects === false || request.maxRedirects !== undefined || seconds !== null;
  const call = shared
    ? [
        "session = requests.Session()",
        ...(request.maxRedirects !== undefined ? [`session.max_redirects = ${request.maxRedirects}`] : []),
        "",
        `response = session.request(${method}, ${args}${request.followRedirects === false ? ", allow_redirects=False" : ""}${seconds === null ? "" : `, timeout=${seconds}`})`,
      ]
    : [`response = requests.request(${method}, ${args})`];
  return [...lines, ...(body?.lines ?? []), ...call, "", "print(response.text)"].join("\n");
}

export function pythonSnippet(request: HttpRequest): string {
  return request.httpVersion === "http2" ? httpxSnippet(request) : requestsSnippet(request);
}
