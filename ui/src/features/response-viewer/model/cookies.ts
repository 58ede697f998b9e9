// The cookies a response set, read from the back end's list or else from its header.
import type { ResponseRecord } from "@/features/sending";

export interface ResponseCookie {
  name: string;
  value: string;
  attributes: string;
}

export function parseCookie(text: string): ResponseCookie {
  const [first, ...attributes] = text.split(";");
  const [name, ...value] = first.split("=");
  return { name: name.trim(), value: value.join("="), attributes: attributes.join("; ").trim() };
}

/** `setCookies` when it has entries; else a set-cookie header in any case, taken as one value. */
export function responseCookies(response: ResponseRecord): ResponseCookie[] {
  if (response.setCookies && response.setCookies.length > 0) return response.setCookies.map((cookie) => parseCookie(cookie.value));
  const header = Object.keys(response.headers).find((name) => name.toLowerCase() === "set-cookie");
  return header === undefined ? [] : [parseCookie(response.headers[header])];
}
