// Reading outside JSON (files to import, the store) so that only the text's own data is read:
// keys that could reach an object's prototype are dropped while parsing, and keys taken from the
// document (references, bucket ids, media types) are looked up among own properties only.

const PROTOTYPE_KEYS = new Set(["__proto__", "constructor", "prototype"]);

export type JsonObject = { [key: string]: unknown };

export function parseOwnJson(text: string): unknown {
  return JSON.parse(text, (key, value: unknown) => (PROTOTYPE_KEYS.has(key) ? undefined : value));
}

export const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** `object[key]` when `object` is an object that has that key itself; else undefined. */
export function own(object: unknown, key: string): unknown {
  return isObject(object) && Object.prototype.hasOwnProperty.call(object, key) ? object[key] : undefined;
}

/** The entries of a list field: none when missing or null; an error naming the field otherwise. */
export function listField(owner: JsonObject, field: string): unknown[] {
  const value = owner[field];
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new Error(`Invalid file: "${field}" is not a list`);
  return value;
}

/** Like `listField`, for lists of records: each entry must be an object. */
export function objectListField(owner: JsonObject, field: string): JsonObject[] {
  return listField(owner, field).map((entry) => {
    if (!isObject(entry)) throw new Error(`Invalid file: "${field}" holds an entry that is not an object`);
    return entry;
  });
}
