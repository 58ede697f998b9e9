// How the console panel writes an entry's level, time and details.

export type ConsoleTone = "info" | "success" | "error" | "other";

export function consoleTone(level: string): ConsoleTone {
  return level === "info" || level === "success" || level === "error" ? level : "other";
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local time as HH:MM:SS.mmm. */
export function consoleTime(timestamp: number): string {
  const at = new Date(timestamp);
  return `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}.${String(at.getMilliseconds()).padStart(3, "0")}`;
}

/** Text as it is, anything else as indented JSON; a value JSON cannot write falls back to its text. */
export function detailsText(details: unknown): string {
  if (typeof details === "string") return details;
  try {
    return JSON.stringify(details, null, 2) ?? String(details);
  } catch {
    return String(details);
  }
}
