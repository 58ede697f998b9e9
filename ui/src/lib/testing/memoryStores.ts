// In-memory stand-ins for local storage and the shell's protected storage, for unit tests.
import type { SecretStore } from "../bridge/shell";

export function memoryStorage() {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
}

export function memorySecrets(): SecretStore & { items: Map<string, string>; failWrites: boolean } {
  const items = new Map<string, string>();
  const store = {
    items,
    failWrites: false,
    get: async (key: string) => items.get(key) ?? null,
    set: async (key: string, value: string) => {
      if (store.failWrites) throw "Secret Service is not available";
      items.set(key, value);
    },
    delete: async (key: string) => void items.delete(key),
  };
  return store;
}
