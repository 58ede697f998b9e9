// The workspace's request history: newest first, at most 50 entries.
import type { HistoryEntry, HttpRequest } from "@/features/workspace";

export const HISTORY_LIMIT = 50;

export function historyEntryFor(request: HttpRequest, id: string, timestamp: number): HistoryEntry {
  return { id, method: request.method, url: request.url, timestamp, useProxy: request.useProxy ?? true };
}

export function addToHistory(history: readonly HistoryEntry[], entry: HistoryEntry): HistoryEntry[] {
  return [entry, ...history].slice(0, HISTORY_LIMIT);
}
