// How sizes, durations, methods and statuses read in the traffic screen.

export function formatSize(bytes: number): string {
  if (bytes <= 0) return "-";
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

export function formatTime(ms: number): string {
  if (ms <= 0) return "-";
  if (ms < 1000) return `${ms} ms`;
  return `${(ms / 1000).toFixed(2)} s`;
}

/** The traffic screen's own colour table for methods (names of its CSS classes). */
export type MethodTone = "get" | "post" | "put" | "patch" | "delete" | "head" | "options" | "connect" | "other";

const METHOD_TONES: Record<string, MethodTone> = {
  GET: "get",
  POST: "post",
  PUT: "put",
  PATCH: "patch",
  DELETE: "delete",
  HEAD: "head",
  OPTIONS: "options",
  CONNECT: "connect",
};

export const methodTone = (method: string): MethodTone => METHOD_TONES[method] ?? "other";

export type StatusTone = "success" | "redirect" | "client" | "server" | "other";

/** The list's colours: by the first digit. */
export function statusTone(status: number | null): StatusTone {
  switch (status === null ? "" : String(status)[0]) {
    case "2":
      return "success";
    case "3":
      return "redirect";
    case "4":
      return "client";
    case "5":
      return "server";
    default:
      return "other";
  }
}

/** The inspector's colours: green for 2xx, red from 400, grey otherwise. */
export function inspectorStatusTone(status: number | null): "success" | "failure" | "other" {
  if (status === null) return "other";
  if (status >= 400) return "failure";
  return status >= 200 && status < 300 ? "success" : "other";
}

/** The content type up to its first ";", or "-". */
export function shortContentType(contentType: string | null): string {
  if (!contentType) return "-";
  return contentType.split(";")[0].trim() || "-";
}
