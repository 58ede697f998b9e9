// Removes network, storage, messaging and worker facilities from the worker's global scope.

export const LOCKED_NAMES = [
  "fetch",
  "XMLHttpRequest",
  "WebSocket",
  "EventSource",
  "WebTransport",
  "RTCPeerConnection",
  "indexedDB",
  "caches",
  "importScripts",
  "Worker",
  "SharedWorker",
  "postMessage",
  "BroadcastChannel",
] as const;

/** Makes the name undefined on the object and on every prototype that owns it. */
export function removeProperty(target: object, name: string): void {
  for (let holder: object | null = target; holder !== null; holder = Object.getPrototypeOf(holder)) {
    if (!Object.prototype.hasOwnProperty.call(holder, name)) continue;
    try {
      Object.defineProperty(holder, name, { value: undefined, writable: false, configurable: false });
    } catch {
      try {
        delete (holder as Record<string, unknown>)[name];
      } catch {
        // what stays reachable is reported below
      }
    }
  }
}

/** Locks the names down; gives the failure text when some stay reachable, else null. */
export function lockDown(scope: Record<string, unknown>): string | null {
  for (const name of LOCKED_NAMES) removeProperty(scope, name);
  const remaining: string[] = LOCKED_NAMES.filter((name) => scope[name] !== undefined);
  // Persistent storage through the storage manager (origin private files) goes too.
  const navigator = scope.navigator as Record<string, unknown> | undefined;
  if (navigator) {
    removeProperty(navigator, "storage");
    if (navigator.storage !== undefined) remaining.push("navigator.storage");
  }
  return remaining.length === 0 ? null : `Script sandbox lockdown incomplete: ${remaining.join(", ")}`;
}
