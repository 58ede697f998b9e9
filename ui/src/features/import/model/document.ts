// Reading an outside JSON document before it is mapped: size and nesting limits, and objects that
// hold only the document's own keys.

export const MAX_IMPORT_BYTES = 50 * 1024 * 1024;
/** Deeper JSON would overflow the mappers' recursion long before the tree could show it. */
export const MAX_JSON_NESTING = 1000;

export const TOO_LARGE_MESSAGE = "This document is larger than 50 MB and cannot be imported.";
export const TOO_DEEP_MESSAGE = "This document is nested too deeply to import.";
export const INVALID_JSON_MESSAGE = "Invalid JSON. Please check your syntax.";

/** A failure whose message is shown to the user as it stands. */
export class ImportError extends Error {}

/** UTF-8 length, counted only when the text is long enough for it to matter. */
function exceedsByteLimit(text: string): boolean {
  if (text.length > MAX_IMPORT_BYTES) return true;
  if (text.length * 3 <= MAX_IMPORT_BYTES) return false;
  return new TextEncoder().encode(text).length > MAX_IMPORT_BYTES;
}

/** The deepest bracket nesting outside strings. */
function nestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let at = 0; at < text.length; at += 1) {
    const code = text.charCodeAt(at);
    if (inString) {
      if (code === 92 /* \ */) at += 1;
      else if (code === 34 /* " */) inString = false;
    } else if (code === 34) inString = true;
    else if (code === 123 /* { */ || code === 91 /* [ */) {
      depth += 1;
      if (depth > deepest) deepest = depth;
    } else if (code === 125 /* } */ || code === 93 /* ] */) depth -= 1;
  }
  return deepest;
}

/** Objects without a prototype: a key such as "__proto__" or "constructor" is only ever the document's own. */
function ownOnly(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(ownOnly);
  if (value === null || typeof value !== "object") return value;
  const copy: Record<string, unknown> = Object.create(null);
  for (const key of Object.keys(value)) copy[key] = ownOnly((value as Record<string, unknown>)[key]);
  return copy;
}

/** The parsed document; throws an `ImportError` when it is too large, too deep or not JSON. */
export function readJsonDocument(text: string): unknown {
  if (exceedsByteLimit(text)) throw new ImportError(TOO_LARGE_MESSAGE);
  if (nestingDepth(text) > MAX_JSON_NESTING) throw new ImportError(TOO_DEEP_MESSAGE);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new ImportError(INVALID_JSON_MESSAGE);
  }
  return ownOnly(parsed);
}

export type JsonObject = Record<string, unknown>;

export const isObject = (value: unknown): value is JsonObject => value !== null && typeof value === "object" && !Array.isArray(value);

/** A member of an object read from a document (only its own keys exist there). */
export const member = (value: unknown, key: string): unknown => (isObject(value) && Object.hasOwn(value, key) ? value[key] : undefined);

/** A scalar of a document as the text a field holds. */
export function asText(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}
