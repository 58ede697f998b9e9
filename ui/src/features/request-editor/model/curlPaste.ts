// A pasted cURL command turned into the tab's request, and what else the paste changes.
import type { ParsedCurl } from "@/features/import";
import { rebuildPathVariableRows } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";
import type { EditorTab } from "./tabs";

type MakeId = () => string;

function splitQuery(url: string, makeId: MakeId): Pick<HttpRequest, "url" | "params"> {
  if (!url.includes("?")) return { url, params: [] };
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return { url, params: [] };
  }
  const params = [...parsed.searchParams].map(([key, value]) => ({ id: makeId(), key, value, enabled: true, type: "text" }));
  return { url: `${parsed.origin}${parsed.pathname}`, params };
}

/** The current request with the command's fields over it; its own auth stays unless the command has one. */
export function requestFromCurl(request: HttpRequest, parsed: ParsedCurl, makeId: MakeId = () => crypto.randomUUID()): HttpRequest {
  const { url, params } = splitQuery(parsed.url, makeId);
  return {
    ...request,
    url,
    params,
    method: parsed.method,
    headers: parsed.headers ?? [],
    bodyType: parsed.bodyType,
    bodyContent: parsed.bodyContent,
    bodyParams: parsed.bodyParams,
    auth: parsed.auth.type !== "none" ? parsed.auth : request.auth,
    pathVariables: rebuildPathVariableRows(url, request.pathVariables, makeId),
  };
}

/** The cookie text cut into the pieces merged into the jar. */
export function cookiePieces(cookieString: string | undefined): string[] {
  return (cookieString ?? "")
    .split(";")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** The URL the command's cookies are stored against. */
export const cookieUrlFor = (request: HttpRequest) => (request.url === "" ? "http://localhost" : request.url);

/** Where the editor goes after a paste: the body when there is one, else the headers when there are any. */
export function tabAfterCurl(request: HttpRequest): EditorTab | undefined {
  if (request.bodyType !== "none") return "Body";
  if (request.headers.length > 0) return "Headers";
  return undefined;
}
