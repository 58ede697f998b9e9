// The filter and the follow switch survive a restart; everything else of the screen is memory only.
import { useCallback, useState } from "react";
import { parseStoredFilter, type TrafficFilter } from "../model/filter";

const FILTER_KEY = "quorvelin_traffic_filter";
const FOLLOW_KEY = "quorvelin_traffic_follow";

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStored(key: string, text: string): void {
  try {
    localStorage.setItem(key, text);
  } catch (error) {
    console.error("Failed to store the traffic settings:", error);
  }
}

export function useStoredFilter(): [TrafficFilter, (change: (filter: TrafficFilter) => TrafficFilter) => void] {
  const [filter, setFilter] = useState(() => parseStoredFilter(readStored(FILTER_KEY)));
  const update = useCallback((change: (filter: TrafficFilter) => TrafficFilter) => {
    setFilter((current) => {
      const next = change(current);
      writeStored(FILTER_KEY, JSON.stringify(next));
      return next;
    });
  }, []);
  return [filter, update];
}

export function useStoredFollow(): [boolean, (follow: boolean) => void] {
  const [follow, setFollow] = useState(() => readStored(FOLLOW_KEY) === "true");
  const update = useCallback((next: boolean) => {
    writeStored(FOLLOW_KEY, String(next));
    setFollow(next);
  }, []);
  return [follow, update];
}
