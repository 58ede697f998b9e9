// The URL of an OpenAPI 3 server as a client would use it: its "{name}" variables filled in.
import { asText, member } from "./document";

/** The server's `url` text with each variable that has a `default` replaced by it; others stay as written. */
export function serverUrlOf(server: unknown): string | undefined {
  const url = member(server, "url");
  if (typeof url !== "string") return undefined;
  const variables = member(server, "variables");
  return url.replace(/\{([^{}]+)\}/g, (written, name: string) => {
    const fallback = member(member(variables, name), "default");
    return fallback === undefined || fallback === null ? written : asText(fallback);
  });
}
