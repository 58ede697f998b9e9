// The page's own stores for the assistant's settings; keys are read only after the start-up move
// of older entries out of local storage has run.
import { secureStorage, type SecretStore } from "@/lib/bridge/shell";
import { migrateStoredSettings, type KeyValueStorage } from "../model/settings";

export const pageStorage: KeyValueStorage = {
  getItem: (key) => localStorage.getItem(key),
  setItem: (key, value) => localStorage.setItem(key, value),
  removeItem: (key) => localStorage.removeItem(key),
};

let migration: Promise<void> | null = null;

/** Runs once per page load, from the root component. */
export function startAssistantSettings(): void {
  migration ??= migrateStoredSettings(pageStorage, secureStorage).catch((error: unknown) =>
    console.error("Moving the assistant's keys into protected storage failed:", error),
  );
}

function afterMigration<A extends unknown[], R>(run: (...args: A) => Promise<R>) {
  return async (...args: A): Promise<R> => {
    startAssistantSettings();
    await migration;
    return run(...args);
  };
}

export const pageSecrets: SecretStore = {
  get: afterMigration(secureStorage.get),
  set: afterMigration(secureStorage.set),
  delete: afterMigration(secureStorage.delete),
};
