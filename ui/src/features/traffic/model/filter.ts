// Which captured sessions the list shows, and the filter's stored form.
import type { SessionSummary } from "./records";

export const FILTER_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"] as const;
export const STATUS_GROUPS = ["2", "3", "4", "5"] as const;
export type StatusGroup = (typeof STATUS_GROUPS)[number];

export interface TrafficFilter {
  /** When false every session is listed and the other fields are kept as they are. */
  enabled: boolean;
  search: string;
  /** Empty: every method. */
  methods: string[];
  /** First digits of the status; empty: every status. */
  statusGroups: StatusGroup[];
  hideConnect: boolean;
}

export const DEFAULT_FILTER: TrafficFilter = { enabled: true, search: "", methods: [], statusGroups: [], hideConnect: true };

const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every((item) => typeof item === "string");

/** The stored text laid over the defaults; a field of the wrong kind, or text that does not parse, takes the default. */
export function parseStoredFilter(text: string | null): TrafficFilter {
  if (text === null) return DEFAULT_FILTER;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return DEFAULT_FILTER;
  }
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return DEFAULT_FILTER;
  const fields = stored as Record<string, unknown>;
  const flag = (name: "enabled" | "hideConnect") => (typeof fields[name] === "boolean" ? (fields[name] as boolean) : DEFAULT_FILTER[name]);
  return {
    enabled: flag("enabled"),
    search: typeof fields.search === "string" ? fields.search : DEFAULT_FILTER.search,
    methods: isTextList(fields.methods) ? fields.methods : DEFAULT_FILTER.methods,
    statusGroups: isTextList(fields.statusGroups)
      ? fields.statusGroups.filter((group): group is StatusGroup => (STATUS_GROUPS as readonly string[]).includes(group))
      : DEFAULT_FILTER.statusGroups,
    hideConnect: flag("hideConnect"),
  };
}

/** Whether the filter can hide anything at all. */
export function isNarrowing(filter: TrafficFilter): boolean {
  return filter.enabled && (filter.search !== "" || filter.methods.length > 0 || filter.statusGroups.length > 0 || filter.hideConnect);
}

export function searchWords(search: string): string[] {
  return search.toLowerCase().split(/\s+/).filter((word) => word !== "");
}

// Summaries never change (a finished session comes as a new object), so the text a search looks
// through is worked out once per summary, not once per summary and frame.
const searchTexts = new WeakMap<SessionSummary, string>();

/** The fields a search looks in, in lower case; a line feed between them, which no word holds. */
function searchText(session: SessionSummary): string {
  let text = searchTexts.get(session);
  if (text === undefined) {
    text = [session.host, session.path, session.url, session.status ?? "", session.method, session.contentType ?? ""].join("\n").toLowerCase();
    searchTexts.set(session, text);
  }
  return text;
}

/** A test for one session, with the filter's words worked out once for the whole list. */
export function sessionMatcher(filter: TrafficFilter): (session: SessionSummary) => boolean {
  if (!filter.enabled) return () => true;
  const words = searchWords(filter.search);
  const methods = new Set(filter.methods);
  const groups = new Set<string>(filter.statusGroups);
  return (session) => {
    if (filter.hideConnect && session.method === "CONNECT") return false;
    if (methods.size > 0 && !methods.has(session.method)) return false;
    if (groups.size > 0 && (session.status === null || !groups.has(String(session.status)[0]))) return false;
    if (words.length === 0) return true;
    const text = searchText(session);
    return words.some((word) => text.includes(word));
  };
}

export function filterSessions(sessions: readonly SessionSummary[], filter: TrafficFilter): readonly SessionSummary[] {
  if (!filter.enabled) return sessions;
  return sessions.filter(sessionMatcher(filter));
}

export function toggled<T>(list: readonly T[], item: T): T[] {
  return list.includes(item) ? list.filter((other) => other !== item) : [...list, item];
}

/** What "Clear" leaves: no words, methods or groups, and tunnels shown. */
export const clearedFilter = (filter: TrafficFilter): TrafficFilter => ({ ...filter, search: "", methods: [], statusGroups: [], hideConnect: false });
