// The workspace's cookie jar: parsed from the Set-Cookie values responses bring back, matched
// against each request's URL by the rules of RFC 6265.
import type { CookieRecord } from "@/features/workspace";

export type SetCookieValue = string | { value?: unknown; url?: unknown };

const newId = () => crypto.randomUUID();

function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

export function domainMatches(host: string, cookieDomain: string): boolean {
  const h = host.toLowerCase();
  const d = cookieDomain.toLowerCase().replace(/^\./, "");
  return h === d || h.endsWith(`.${d}`);
}

export function pathMatches(requestPath: string, cookiePath: string): boolean {
  if (requestPath === cookiePath) return true;
  if (!requestPath.startsWith(cookiePath)) return false;
  return cookiePath === "/" || cookiePath.endsWith("/") || requestPath[cookiePath.length] === "/";
}

/** One Set-Cookie value to a record, or null when it is not a cookie or names a foreign domain. */
export function parseSetCookie(input: unknown, defaultHost: string, makeId: () => string = newId): CookieRecord | null {
  let text: unknown = input;
  let host = defaultHost;
  if (typeof input === "object" && input !== null) {
    const { value, url } = input as { value?: unknown; url?: unknown };
    text = value;
    const parsed = typeof url === "string" ? parseUrl(url) : null;
    if (parsed) host = parsed.hostname;
  }
  if (typeof text !== "string" || text === "") return null;
  const [first, ...attributes] = text.split(";").map((part) => part.trim());
  const eq = first.indexOf("=");
  if (eq < 0) return null;
  const cookie: CookieRecord = {
    id: makeId(),
    domain: host,
    path: "/",
    name: first.slice(0, eq),
    value: first.slice(eq + 1),
    secure: false,
    httpOnly: false,
  };
  let domainFromAttribute = false;
  for (const part of attributes) {
    const lower = part.toLowerCase();
    if (lower.startsWith("domain=")) {
      cookie.domain = part.slice("domain=".length);
      domainFromAttribute = true;
    } else if (lower.startsWith("path=")) cookie.path = part.slice("path=".length);
    else if (lower.startsWith("expires=")) cookie.expires = part.slice("expires=".length);
    else if (lower === "secure") cookie.secure = true;
    else if (lower === "httponly") cookie.httpOnly = true;
  }
  if (domainFromAttribute && !domainMatches(host, cookie.domain)) return null;
  return cookie;
}

/** A new jar with the values merged in against the URL that set them; the given jar is kept. */
export function mergeSetCookies(
  jar: readonly CookieRecord[],
  values: unknown,
  url: string,
  makeId: () => string = newId,
): CookieRecord[] {
  const parsedUrl = parseUrl(url);
  if (!parsedUrl || !Array.isArray(values)) return [...jar];
  let result = [...jar];
  for (const value of values) {
    const cookie = parseSetCookie(value, parsedUrl.hostname, makeId);
    if (!cookie) continue;
    result = result.filter((c) => !(c.name === cookie.name && c.domain === cookie.domain && c.path === cookie.path));
    result.push(cookie);
  }
  return result;
}

function hasExpired(cookie: CookieRecord, now: number): boolean {
  if (cookie.expires === undefined || cookie.expires === "Session") return false;
  const at = Date.parse(cookie.expires);
  return !Number.isNaN(at) && at < now;
}

/** The Cookie header text the jar gives for a URL; empty when no cookie applies. */
export function cookieHeaderFor(url: string, jar: readonly CookieRecord[], now: number = Date.now()): string {
  const parsed = parseUrl(url);
  if (!parsed) return "";
  const path = parsed.pathname === "" ? "/" : parsed.pathname;
  const secureScheme = parsed.protocol === "https:";
  return jar
    .filter(
      (c) =>
        domainMatches(parsed.hostname, c.domain) &&
        pathMatches(path, c.path) &&
        !hasExpired(c, now) &&
        (!c.secure || secureScheme),
    )
    .map((cookie, index) => ({ cookie, index }))
    .sort((a, b) => b.cookie.path.length - a.cookie.path.length || a.index - b.index)
    .map(({ cookie }) => `${cookie.name}=${cookie.value}`)
    .join("; ");
}
