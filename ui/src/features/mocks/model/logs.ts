// The log's limit, filter and labels.
import type { MockLogEntry } from "./wire";

export const LOG_LIMIT = 1000;

/** The log with `entries` appended, the oldest dropped beyond the limit. */
export function appendLog(log: readonly MockLogEntry[], entries: readonly MockLogEntry[]): MockLogEntry[] {
  const all = [...log, ...entries];
  return all.length > LOG_LIMIT ? all.slice(all.length - LOG_LIMIT) : all;
}

export interface LogFilter {
  text: string;
  unmatchedOnly: boolean;
}

/** A server's entries that pass the filter, newest first. */
export function visibleEntries(log: readonly MockLogEntry[], serverId: string, filter: LogFilter): MockLogEntry[] {
  const needle = filter.text.toLowerCase();
  // One pass, and no text built for an empty filter: this runs for every batch a busy server logs.
  const kept: MockLogEntry[] = [];
  for (let i = log.length - 1; i >= 0; i--) {
    const entry = log[i]!;
    if (entry.serverId !== serverId) continue;
    if (filter.unmatchedOnly && entry.outcome !== "notFound" && entry.outcome !== "proxied") continue;
    if (needle && !`${entry.method} ${entry.path}?${entry.query} ${entry.status}`.toLowerCase().includes(needle)) continue;
    kept.push(entry);
  }
  return kept;
}

export type SourceTone = "mock" | "crud" | "proxy" | "none" | "cors" | "chaos" | "fault" | "error";

const SOURCES: Record<string, [string, SourceTone]> = {
  matched: ["mock", "mock"],
  crud: ["crud", "crud"],
  proxied: ["proxy", "proxy"],
  notFound: ["no match", "none"],
  cors: ["preflight", "cors"],
  chaos: ["chaos", "chaos"],
  fault: ["fault", "fault"],
  error: ["error", "error"],
};

export function sourceOf(outcome: string): { label: string; tone: SourceTone } {
  const [label, tone] = Object.prototype.hasOwnProperty.call(SOURCES, outcome) ? SOURCES[outcome]! : SOURCES.error!;
  return { label, tone };
}

// Made once: a formatter per call (toLocaleTimeString) costs a busy log most of its row drawing.
const LOCAL_TIME = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "numeric", second: "numeric" });

/** "10:42:07" in local time; the stamp unchanged when it cannot be read. */
export function timeOfDay(stamp: string): string {
  const date = new Date(stamp);
  return Number.isNaN(date.getTime()) ? stamp : LOCAL_TIME.format(date);
}

export const sortedHeaders = (headers: Record<string, string>) => Object.entries(headers).sort(([a], [b]) => a.localeCompare(b));
