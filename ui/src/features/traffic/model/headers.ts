// Header lookups on a captured record, whose names keep the case they were sent with.

/** The lower-case name first, then the usual capitalised form; undefined when neither is there. */
export function capturedHeader(headers: Record<string, string>, lowerName: string): string | undefined {
  const capitalised = lowerName.replace(/(^|-)([a-z])/g, (_, dash: string, letter: string) => dash + letter.toUpperCase());
  return headers[lowerName] ?? headers[capitalised];
}

/** The headers whose names are not in the list, compared ignoring case, in the record's order. */
export function headersWithout(headers: Record<string, string>, dropped: ReadonlySet<string>): Array<[string, string]> {
  return Object.entries(headers).filter(([name]) => !dropped.has(name.toLowerCase()));
}
