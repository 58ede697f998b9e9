// How a suggested variable name is made from a header, key or path segment.

/** "x-api-key" → "apiKey"; text with no word left → "value". */
export function camel(text: string): string {
  const parts = text.replace(/^x[-_]/i, "").split(/[-_.\s]+/).filter((part) => part !== "");
  if (parts.length === 0) return "value";
  const [first, ...rest] = parts;
  return first.toLowerCase() + rest.map((part) => part[0].toUpperCase() + part.slice(1).toLowerCase()).join("");
}

/** A plain English singular, good enough for resource names in a path. */
export function singular(word: string): string {
  if (/ies$/i.test(word)) return `${word.slice(0, -3)}y`;
  if (/(ses|xes|zes|ches|shes)$/i.test(word)) return word.slice(0, -2);
  if (/s$/i.test(word) && !/ss$/i.test(word)) return word.slice(0, -1);
  return word;
}

/** The suggestion itself when free, else the suggestion with the first free number from 2; names compare ignoring case. */
export function freeName(suggestion: string, taken: ReadonlySet<string>): string {
  if (!taken.has(suggestion.toLowerCase())) return suggestion;
  for (let n = 2; ; n++) if (!taken.has(`${suggestion}${n}`.toLowerCase())) return `${suggestion}${n}`;
}
