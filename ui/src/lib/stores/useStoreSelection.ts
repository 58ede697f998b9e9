// A component reads the part of a store it shows, and renders again only when that part changes
// by `isEqual`: a selection that builds a new value each time (a list of summaries) stays the
// same value while its content does.
import { useRef, useSyncExternalStore } from "react";
import type { StoreApi } from "zustand/vanilla";

/** `select` must depend on the state alone (it is not run again for a state it has seen). */
export function useStoreSelection<S, T>(store: StoreApi<S>, select: (state: S) => T, isEqual: (a: T, b: T) => boolean = Object.is): T {
  const last = useRef<{ state: S; value: T } | null>(null);
  const snapshot = () => {
    const state = store.getState();
    const seen = last.current;
    if (seen?.state === state) return seen.value;
    const picked = select(state);
    const value = seen && isEqual(seen.value, picked) ? seen.value : picked;
    last.current = { state, value };
    return value;
  };
  return useSyncExternalStore(store.subscribe, snapshot);
}
