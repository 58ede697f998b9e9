// The URL's query and the params table kept in step: table edits rewrite the query, and URL edits
// re-read it into the table while the two agree.
import type { KeyValuePair } from "@/features/workspace";

const PLACEHOLDER = /(\{\{[^}]+\}\})/;

/** Percent-encodes a query component, leaving "{{...}}" placeholders as typed. */
export function encodeKeepingPlaceholders(text: string): string {
  return text
    .split(PLACEHOLDER)
    .map((piece, index) => (index % 2 === 1 ? piece : encodeURIComponent(piece)))
    .join("");
}

function decodeComponent(text: string): string {
  const spaced = text.replace(/\+/g, " ");
  try {
    return decodeURIComponent(spaced);
  } catch {
    return spaced; // a stray "%" stays as typed
  }
}

/** The rows that appear in the URL: enabled and keyed. */
const inUrl = (row: KeyValuePair) => row.enabled && row.key !== "";

/** The URL cut at its first "?", with the enabled keyed rows appended as its query. */
export function urlWithParams(url: string, params: readonly KeyValuePair[]): string {
  const base = url.split("?", 1)[0];
  const pairs = params.filter(inUrl).map((row) => `${encodeKeepingPlaceholders(row.key)}=${encodeKeepingPlaceholders(row.value)}`);
  return pairs.length > 0 ? `${base}?${pairs.join("&")}` : base;
}

/** The decoded keyed pairs of the URL's query (after the first "?", before any "#"). */
export function queryPairs(url: string): [string, string][] {
  const mark = url.indexOf("?");
  if (mark < 0) return [];
  const query = url.slice(mark + 1).split("#", 1)[0];
  return query
    .split("&")
    .map((piece): [string, string] => {
      const equals = piece.indexOf("=");
      return equals < 0 ? [decodeComponent(piece), ""] : [decodeComponent(piece.slice(0, equals)), decodeComponent(piece.slice(equals + 1))];
    })
    .filter(([key]) => key !== "");
}

/** Whether the URL's query holds exactly the enabled keyed rows, in order. */
export function samePairs(url: string, params: readonly KeyValuePair[]): boolean {
  const fromUrl = queryPairs(url);
  const fromRows = params.filter(inUrl);
  return fromUrl.length === fromRows.length && fromUrl.every(([key, value], i) => fromRows[i].key === key && fromRows[i].value === value);
}

/**
 * The params after the URL changed from `oldUrl` to `newUrl`. While the old URL's query and the
 * table agreed, the table follows the new query: its URL rows are replaced in order (keeping their
 * ids), disabled and keyless rows stay. When they did not agree (a pasted command or an older
 * request keeps its params apart from the URL), the table is left alone so nothing is lost.
 * Rows the edit leaves as they were stay the same objects, and so does the list when no row
 * changed: a keystroke in the URL renders only the rows it changed.
 */
export function paramsAfterUrlEdit(
  oldUrl: string,
  newUrl: string,
  params: KeyValuePair[],
  makeId: () => string = () => crypto.randomUUID(),
): KeyValuePair[] {
  if (!samePairs(oldUrl, params)) return params;
  const pairs = queryPairs(newUrl);
  let next = 0;
  const kept: KeyValuePair[] = [];
  for (const row of params) {
    if (!inUrl(row)) kept.push(row);
    else if (next < pairs.length) {
      const [key, value] = pairs[next++];
      kept.push(row.key === key && row.value === value ? row : { ...row, key, value });
    }
  }
  for (const [key, value] of pairs.slice(next)) kept.push({ id: makeId(), key, value, enabled: true, type: "text" });
  const unchanged = kept.length === params.length && kept.every((row, index) => row === params[index]);
  return unchanged ? params : kept;
}
