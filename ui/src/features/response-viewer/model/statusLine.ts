// The response's header bar: status, time and size as the user reads them.

export type StatusTone = "success" | "warning" | "danger";

/** 2xx green, 3xx amber, everything else (the back end's 0 included) red. */
export function statusTone(status: number): StatusTone {
  if (status >= 200 && status <= 299) return "success";
  if (status >= 300 && status <= 399) return "warning";
  return "danger";
}

/** Status 0 is the back end's own failure record: it has no number to show. */
export function statusLabel(status: number): string {
  return status === 0 ? "ERR" : String(status);
}

export function formatTime(milliseconds: number): string {
  return `${milliseconds}ms`;
}

/** Bytes below 1 KB, everything else in KB with one decimal (no MB step). */
export function formatSize(bytes: number): string {
  return bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KB`;
}

/** Network-looking failures get a hint about the request bar's CORS proxy. */
export function suggestsCorsProxy(error: string): boolean {
  const lower = error.toLowerCase();
  return lower.includes("cors") || lower.includes("network");
}
