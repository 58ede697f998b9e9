// Where the sign-in page goes after success: the guard's `from` location, else "/".

interface FromLocation {
  pathname?: unknown;
  search?: unknown;
  hash?: unknown;
}

export function returnPath(state: unknown): string {
  const from = (state as { from?: FromLocation } | null)?.from;
  if (!from || typeof from.pathname !== "string" || !from.pathname.startsWith("/") || from.pathname.startsWith("//")) return "/";
  const search = typeof from.search === "string" ? from.search : "";
  const hash = typeof from.hash === "string" ? from.hash : "";
  return from.pathname + search + hash;
}
