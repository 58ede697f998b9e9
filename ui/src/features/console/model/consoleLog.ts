// The console panel's log: in memory only, in the order added, no upper bound.

export interface ConsoleEntry {
  id: string;
  timestamp: number;
  level: string;
  message: string;
  details?: unknown;
}

export function appendEntry(
  entries: readonly ConsoleEntry[],
  level: string,
  message: string,
  details?: unknown,
  make: { id: () => string; now: () => number } = { id: () => crypto.randomUUID(), now: Date.now },
): ConsoleEntry[] {
  const entry: ConsoleEntry = { id: make.id(), timestamp: make.now(), level, message };
  if (details !== undefined) entry.details = details;
  return [...entries, entry];
}
