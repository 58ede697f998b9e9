// Reading an outside JSON document before it is mapped: its size limit, and reading only its own keys.

export const MAX_IMPORT_BYTES = 50 * 1024 * 1024;
export const TOO_LARGE_MESSAGE = "This document is larger than 50 MB and cannot be imported.";
export const INVALID_JSON_MESSAGE = "Invalid JSON. Please check your syntax.";

/** A failure whose message is shown to the user as it stands. */
export class ImportError extends Error {}

/** Whether the text is over 50 MB of UTF-8; its bytes are counted only when its length leaves it open. */
export function exceedsByteLimit(text: string): boolean {
  if (text.length > MAX_IMPORT_BYTES) return true;
  if (text.length * 3 <= MAX_IMPORT_BYTES) return false;
  return new TextEncoder().encode(text).length > MAX_IMPORT_BYTES;
}

/**
 * The parsed document; throws an `ImportError` when it is too large or not JSON. JSON.parse keeps a
 * key such as "__proto__" as the object's own data; readers go through `member`, so nothing climbs
 * into a prototype, and the mappers recurse only as deep as the tree may nest.
 */
export function readJsonDocument(text: string): unknown {
  if (exceedsByteLimit(text)) throw new ImportError(TOO_LARGE_MESSAGE);
  try {
    return JSON.parse(text);
  } catch {
    throw new ImportError(INVALID_JSON_MESSAGE);
  }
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
