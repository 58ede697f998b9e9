// The cookies a captured request sent and the Set-Cookie lines its response carried.

export interface RequestCookie {
  name: string;
  value: string;
}

export interface SetCookieLine {
  name: string;
  value: string;
  httpOnly: boolean;
  secure: boolean;
  domain?: string;
  path?: string;
  expires?: string;
  sameSite?: string;
  maxAge?: string;
}

const header = (headers: Record<string, string> | undefined, lower: string, capitalised: string): string =>
  headers?.[lower] ?? headers?.[capitalised] ?? "";

/** A piece split at its first "=" (no "=": all name, empty value). */
function nameAndValue(piece: string): RequestCookie {
  const equals = piece.indexOf("=");
  if (equals < 0) return { name: piece.trim(), value: "" };
  return { name: piece.slice(0, equals).trim(), value: piece.slice(equals + 1).trim() };
}

function cookiePieces(headers: Record<string, string> | undefined): string[] {
  return header(headers, "cookie", "Cookie")
    .split(";")
    .filter((piece) => piece.trim() !== "");
}

function setCookieLines(headers: Record<string, string> | undefined): string[] {
  return header(headers, "set-cookie", "Set-Cookie")
    .split(/\r?\n/)
    .filter((line) => line.trim() !== "");
}

export function requestCookies(headers: Record<string, string> | undefined): RequestCookie[] {
  return cookiePieces(headers)
    .map(nameAndValue)
    .filter((cookie) => cookie.name !== "");
}

const ATTRIBUTES = [
  ["domain=", "domain"],
  ["path=", "path"],
  ["expires=", "expires"],
  ["samesite=", "sameSite"],
  ["max-age=", "maxAge"],
] as const;

export function parseSetCookie(line: string): SetCookieLine {
  const [first, ...rest] = line.split(";").map((piece) => piece.trim());
  const parsed: SetCookieLine = { ...nameAndValue(first), httpOnly: false, secure: false };
  for (const piece of rest) {
    const lower = piece.toLowerCase();
    if (lower === "httponly") parsed.httpOnly = true;
    else if (lower === "secure") parsed.secure = true;
    else {
      const attribute = ATTRIBUTES.find(([prefix]) => lower.startsWith(prefix));
      if (attribute) parsed[attribute[1]] = piece.slice(attribute[0].length);
    }
  }
  return parsed;
}

export const responseSetCookies = (headers: Record<string, string> | undefined): SetCookieLine[] => setCookieLines(headers).map(parseSetCookie);

/** The badge: the request's cookie pieces plus the response's Set-Cookie lines. */
export function cookieCount(requestHeaders: Record<string, string> | undefined, responseHeaders: Record<string, string> | undefined): number {
  return cookiePieces(requestHeaders).length + setCookieLines(responseHeaders).length;
}
