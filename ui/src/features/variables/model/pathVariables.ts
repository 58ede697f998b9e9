// Path variables of a URL: "{name}" or a ":name" segment, filled in before sending.
import type { KeyValuePair } from "@/features/workspace";
import { substitute, type VariableMap } from "./substitute";

const BRACED = /(?<!\{)\{([^{}]+)\}(?!\})/g;
const COLON_SEGMENT = /\/:([A-Za-z0-9_.-]+)/g;

/** Braced names first, then colon names; each once. */
export function pathVariableNames(url: string): string[] {
  const names: string[] = [];
  const add = (name: string) => {
    if (!names.includes(name)) names.push(name);
  };
  for (const match of url.matchAll(BRACED)) add(match[1]);
  for (const match of url.matchAll(COLON_SEGMENT)) add(match[1]);
  return names;
}

/** The rows for a URL's names: known names keep their row, new ones get an empty enabled row. */
export function rebuildPathVariableRows(
  url: string,
  rows: readonly KeyValuePair[] | undefined,
  makeId: () => string = () => crypto.randomUUID(),
): KeyValuePair[] {
  return pathVariableNames(url).map(
    (name) => rows?.find((row) => row.key === name) ?? { id: makeId(), key: name, value: "", enabled: true, type: "text" },
  );
}

const isSegmentEnd = (ch: string | undefined) => ch === undefined || ch === "/" || ch === "?" || ch === "#";

// Literal text matching, so a name with "." or "-" never acts as a pattern.
function replaceLiteral(
  url: string,
  marker: string,
  replacement: string,
  accept: (before: string | undefined, after: string | undefined) => boolean,
): string {
  let out = "";
  let from = 0;
  for (let at = url.indexOf(marker); at >= 0; at = url.indexOf(marker, at + 1)) {
    if (at < from || !accept(url[at - 1], url[at + marker.length])) continue;
    out += url.slice(from, at) + replacement;
    from = at + marker.length;
  }
  return out + url.slice(from);
}

export function fillPathVariables(url: string, rows: readonly KeyValuePair[] | undefined, values: VariableMap): string {
  let result = url;
  for (const row of rows ?? []) {
    if (!row.enabled || row.key === "") continue;
    const value = substitute(row.value, values);
    result = replaceLiteral(result, `{${row.key}}`, value, (before, after) => before !== "{" && after !== "}");
    result = replaceLiteral(result, `/:${row.key}`, `/${value}`, (_before, after) => isSegmentEnd(after));
  }
  return result;
}
