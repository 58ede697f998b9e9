// The assistant's settings on this computer: the chosen provider and model in local storage, the
// keys only in protected storage.
import type { SecretStore } from "@/lib/bridge/shell";
import { DEFAULT_PROVIDER, PROVIDERS, isProviderId, providerById, type ProviderId } from "./providers";

export const PROVIDER_SETTING = "quorvelin_ai_provider";
export const modelSetting = (provider: ProviderId) => `quorvelin_ai_model_${provider}`;
export const keySlot = (provider: ProviderId) => `quorvelin_ai_key_${provider}`;
/** Where a single key and model were kept before there was one per provider. */
export const OLD_KEY = "quorvelin_ai_key";
export const OLD_MODEL = "quorvelin_ai_model";

export type KeyValueStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export class MissingAiKeyError extends Error {
  constructor() {
    super("No AI API key configured.");
    this.name = "MissingAiKeyError";
  }
}

export function readProvider(storage: KeyValueStorage): ProviderId {
  const stored = storage.getItem(PROVIDER_SETTING);
  return isProviderId(stored) ? stored : DEFAULT_PROVIDER;
}

export function saveProvider(storage: KeyValueStorage, provider: ProviderId): void {
  storage.setItem(PROVIDER_SETTING, provider);
}

export function readModel(storage: KeyValueStorage, provider: ProviderId): string {
  return storage.getItem(modelSetting(provider))?.trim() || providerById(provider).defaultModel;
}

/** The default model, or an empty name, is kept as no entry. */
export function saveModel(storage: KeyValueStorage, provider: ProviderId, model: string): void {
  const trimmed = model.trim();
  if (trimmed === "" || trimmed === providerById(provider).defaultModel) storage.removeItem(modelSetting(provider));
  else storage.setItem(modelSetting(provider), trimmed);
}

export async function readKey(secrets: SecretStore, provider: ProviderId): Promise<string> {
  return ((await secrets.get(keySlot(provider))) ?? "").trim();
}

/** An empty key removes the stored one. */
export async function saveKey(secrets: SecretStore, provider: ProviderId, key: string): Promise<void> {
  const trimmed = key.trim();
  if (trimmed === "") await secrets.delete(keySlot(provider));
  else await secrets.set(keySlot(provider), trimmed);
}

// The local copy goes only once protected storage holds the key; a failed write leaves it in place
// for the next start and never makes local storage the key's home.
async function moveKey(storage: KeyValueStorage, secrets: SecretStore, from: string, to: ProviderId): Promise<void> {
  const key = storage.getItem(from)?.trim() ?? "";
  if (key !== "") await saveKey(secrets, to, key);
  storage.removeItem(from);
}

/**
 * Moves keys left in local storage into protected storage, each provider on its own (one failure
 * does not hold the others back). The single older key and model fill the Gemini slots when those
 * are empty; an older key that finds its slot taken is dropped, as the stored one is newer.
 */
export async function migrateStoredSettings(storage: KeyValueStorage, secrets: SecretStore): Promise<void> {
  const failures: unknown[] = [];
  for (const provider of PROVIDERS) {
    if (storage.getItem(keySlot(provider.id)) === null) continue;
    await moveKey(storage, secrets, keySlot(provider.id), provider.id).catch((error: unknown) => failures.push(error));
  }
  if (storage.getItem(OLD_KEY) !== null) {
    try {
      if ((await readKey(secrets, "gemini")) === "") await moveKey(storage, secrets, OLD_KEY, "gemini");
      else storage.removeItem(OLD_KEY);
    } catch (error) {
      failures.push(error);
    }
  }
  const oldModel = storage.getItem(OLD_MODEL);
  if (oldModel !== null) {
    if (storage.getItem(modelSetting("gemini")) === null) saveModel(storage, "gemini", oldModel);
    storage.removeItem(OLD_MODEL);
  }
  if (failures.length > 0) throw failures[0];
}
