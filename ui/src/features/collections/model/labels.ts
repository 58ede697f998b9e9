// Short texts of the tree and the history list.
import { HTTP_METHODS, type HistoryEntry } from "@/features/workspace";

const KNOWN_METHODS = new Set<string>(HTTP_METHODS);

/** A method cut to four characters (DELETE shows as DELE). */
export const shortMethod = (method: string) => method.slice(0, 4);

/** The colour of a method from the method table; a method outside it has none. */
export function methodColor(method: string): string | undefined {
  const upper = method.toUpperCase();
  return KNOWN_METHODS.has(upper) ? `var(--method-${upper.toLowerCase()})` : undefined;
}

export const historyLabel = (entry: HistoryEntry) => entry.url || "Untitled";
