// Usage events: which events exist with which properties, and the batches that carry them.
// An event carries only the kinds of values named here (a method, a format, a count): never a
// request's or response's content, a URL, a header value or a variable value.

export interface UsageEvent {
  name: string;
  properties?: Record<string, string | number | boolean>;
  occurredAt: string;
}

export interface UsageBatch {
  anonymousId: string;
  appVersion: string | null;
  os: "windows" | "macos" | "linux" | "unknown";
  events: UsageEvent[];
}

export const QUEUE_LIMIT = 200;
export const BATCH_SIZE = 50;
export const SEND_INTERVAL_MS = 30_000;
export const ANONYMOUS_ID_KEY = "quorvelin_telemetry_anon_id";
export const OPT_OUT_KEY = "quorvelin_telemetry_opt_out";

/** Every event and the properties it may carry. */
export const USAGE_EVENTS: Readonly<Record<string, readonly string[]>> = {
  app_opened: [],
  request_executed: ["method", "bodyType", "statusClass"],
  code_copied: ["language"],
  ai_tests_generated: ["provider"],
  ai_diagnose_explained: ["provider"],
  ai_question_asked: ["provider"],
  ai_variables_extracted: ["count"],
  ai_key_saved: ["provider"],
  ai_models_listed: ["provider", "count"],
  curl_imported: [],
  collection_run: ["requests", "failed", "stopped"],
  traffic_exported: ["format"],
  mock_server_created: ["sample"],
  mock_server_started: [],
  mock_server_imported: ["routes"],
  collection_imported: ["format"],
};

// A word of a closed vocabulary ("GET", "json", "4xx", "gemini"): no separators a URL, a header or
// a free text would need.
const VOCABULARY_WORD = /^[A-Za-z0-9_-]{1,32}$/;

const safeValue = (value: unknown): value is string | number | boolean =>
  typeof value === "boolean" || (typeof value === "number" && Number.isFinite(value)) || (typeof value === "string" && VOCABULARY_WORD.test(value));

/** The event as it may be sent, or null for an event that does not exist. Unknown or unsafe properties are left out. */
export function usageEvent(name: string, properties: Record<string, unknown> | undefined, at: Date): UsageEvent | null {
  const allowed = USAGE_EVENTS[name];
  if (!allowed) return null;
  const event: UsageEvent = { name, occurredAt: at.toISOString() };
  if (allowed.length === 0 || !properties) return event;
  const kept: Record<string, string | number | boolean> = {};
  for (const key of allowed) {
    const value = properties[key];
    if (safeValue(value)) kept[key] = value;
  }
  event.properties = kept;
  return event;
}

export function osFromUserAgent(userAgent: string): UsageBatch["os"] {
  if (userAgent.includes("Windows")) return "windows";
  if (userAgent.includes("Mac")) return "macos";
  if (userAgent.includes("Linux")) return "linux";
  return "unknown";
}
