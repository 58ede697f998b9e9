// Where the cloud service lives. Tokens travel to it, so only https is accepted, except on this
// machine's own loopback address (local stand-ins and development servers).

const LOOPBACK_HOSTS = new Set(["localhost", "[::1]"]);

function isLoopbackHost(hostname: string): boolean {
  return LOOPBACK_HOSTS.has(hostname) || /^127(\.\d{1,3}){3}$/.test(hostname);
}

export type ApiBaseCheck = { ok: true; base: string } | { ok: false; error: string };

/** Checks a configured base address; the base is returned without a trailing "/". */
export function checkApiBase(text: string): ApiBaseCheck {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return { ok: false, error: `The cloud service address is not a valid URL: ${text}` };
  }
  const secure = url.protocol === "https:";
  const loopback = url.protocol === "http:" && isLoopbackHost(url.hostname);
  if (!secure && !loopback) {
    return {
      ok: false,
      error: `The cloud service address must use https (plain http only on the loopback address): ${text}`,
    };
  }
  return { ok: true, base: text.replace(/\/+$/, "") };
}
