// What a keystroke in the URL changes: the URL, the params and the path variables. The parts of the
// editor that show none of them compare what they show and skip the render.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";
import { EDITOR_TABS, type EditorTab, type TabMarker } from "./tabs";

const ADDRESS_FIELDS: ReadonlySet<string> = new Set(["url", "params", "pathVariables"]);

/** Whether the two requests hold the same values in every field but the URL, its params and its path variables. */
export function sameBesideAddress(a: HttpRequest, b: HttpRequest): boolean {
  if (a === b) return true;
  const fields = new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof HttpRequest>;
  for (const field of fields) if (!ADDRESS_FIELDS.has(field) && !Object.is(a[field], b[field])) return false;
  return true;
}

/** Rows with the same keys and values in the same order (lists made anew from the same request). */
export function sameKeyValues(a: readonly KeyValuePair[], b: readonly KeyValuePair[]): boolean {
  return a === b || (a.length === b.length && a.every((row, index) => row.key === b[index].key && row.value === b[index].value));
}

const sameMarker = (a: TabMarker | undefined, b: TabMarker | undefined): boolean => {
  if (!a || !b) return a === b;
  if (a.kind === "count") return b.kind === "count" && a.count === b.count;
  return b.kind === "dot" && a.tone === b.tone && a.label === b.label;
};

export function sameMarkers(a: Partial<Record<EditorTab, TabMarker>>, b: Partial<Record<EditorTab, TabMarker>>): boolean {
  return EDITOR_TABS.every((tab) => sameMarker(a[tab], b[tab]));
}
