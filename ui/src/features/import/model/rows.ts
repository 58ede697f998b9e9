// Rows and requests as an import makes them: every one with a fresh id, over the new-request template.
import { newRequestTemplate, type CollectionNode, type FolderNode, type HttpRequest, type KeyValuePair, type RequestNode } from "@/features/workspace";
import { asText, isObject, member } from "./document";

export type MakeId = () => string;

export const platformId: MakeId = () => crypto.randomUUID();

export function row(makeId: MakeId, key: string, value: string, enabled = true): KeyValuePair {
  return { id: makeId(), key, value, enabled, type: "text" };
}

/** Entries of a list that have a key, value empty when absent, enabled unless `disabled`. */
export function keyedRows(entries: unknown, makeId: MakeId, typeOf?: (entry: unknown) => "text" | "file"): KeyValuePair[] {
  if (!Array.isArray(entries)) return [];
  return entries
    .filter((entry) => isObject(entry) && asText(member(entry, "key")) !== "")
    .map((entry) => ({
      ...row(makeId, asText(member(entry, "key")), asText(member(entry, "value")), member(entry, "disabled") !== true),
      ...(typeOf ? { type: typeOf(entry) } : {}),
    }));
}

// Made once: thousands of requests share its plain values; each gets lists and records of its own.
let template: HttpRequest | undefined;

/** A request node named after its request: the new-request template with the imported fields over it. */
export function importedRequestNode(makeId: MakeId, fields: Partial<HttpRequest> & { name: string }): RequestNode {
  template ??= newRequestTemplate();
  const request: HttpRequest = { ...template, id: makeId(), auth: { ...template.auth }, disabledTlsProtocols: [], ...fields };
  return { id: makeId(), type: "request", name: fields.name, request };
}

export function importedFolder(makeId: MakeId, name: string, isOpen: boolean, variables: KeyValuePair[], children: CollectionNode[]): FolderNode {
  return { id: makeId(), type: "folder", name, children, isOpen, variables };
}
