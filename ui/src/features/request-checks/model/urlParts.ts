// A URL as origin, path segments and the rest, so single parts can be swapped for placeholders.

export interface UrlParts {
  /** "http(s)://host:port", or "" when the URL does not start with a scheme. */
  origin: string;
  segments: string[];
  /** From the first "?" or "#" on. */
  suffix: string;
}

export function splitUrl(url: string): UrlParts {
  const origin = /^https?:\/\/[^/?#]*/i.exec(url)?.[0] ?? "";
  const rest = url.slice(origin.length);
  const end = rest.search(/[?#]/);
  const path = end < 0 ? rest : rest.slice(0, end);
  return { origin, segments: path.split("/"), suffix: end < 0 ? "" : rest.slice(end) };
}

export const joinUrl = ({ origin, segments, suffix }: UrlParts) => origin + segments.join("/") + suffix;
