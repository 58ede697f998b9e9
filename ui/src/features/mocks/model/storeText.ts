// The store's text and the export file of one server.
import { completeServer } from "./complete";
import { isObject, objectListField, parseOwnJson } from "./ownJson";
import type { MockServer } from "./records";

export const EXPORT_KIND = "quorvelin-mock-server";

export function storeText(servers: readonly MockServer[]): string {
  return JSON.stringify({ version: 1, servers });
}

/** The servers of a stored text, each completed; throws when the text cannot be read. */
export function parseStoreText(text: string): MockServer[] {
  const store = parseOwnJson(text);
  if (!isObject(store)) throw new Error("the store is not a JSON object");
  return objectListField(store, "servers").map(completeServer);
}

export function exportText(server: MockServer): string {
  return JSON.stringify({ kind: EXPORT_KIND, version: 1, server }, null, 2);
}

/** "Café API" → "Caf_API.mock.json". */
export function exportFileName(name: string): string {
  const stem = name.replace(/[^A-Za-z0-9_-]+/g, "_");
  return `${stem === "" ? "mock" : stem}.mock.json`;
}
