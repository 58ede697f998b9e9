// The settings box's fields and actions: provider, key, model and the loaded model list.
import { useCallback, useEffect, useRef, useState } from "react";
import type { SecretStore } from "@/lib/bridge/shell";
import { errorText } from "@/features/scripting";
import { track } from "@/features/updates";
import type { Assistant } from "../api/assistant";
import { PROVIDERS, type ProviderId } from "../model/providers";
import {
  MissingAiKeyError,
  modelSetting,
  readKey,
  readProvider,
  saveKey,
  saveModel,
  saveProvider,
  type KeyValueStorage,
} from "../model/settings";

const SAVED_MARK_MS = 2000;

export interface SettingsStores {
  assistant: Assistant;
  storage: KeyValueStorage;
  secrets: SecretStore;
}

const storedModelField = (storage: KeyValueStorage, provider: ProviderId) => storage.getItem(modelSetting(provider)) ?? "";

export function useProviderSettings({ assistant, storage, secrets }: SettingsStores) {
  const [provider, setProvider] = useState<ProviderId>(() => readProvider(storage));
  const [keyField, setKeyField] = useState("");
  const [modelField, setModelField] = useState(() => storedModelField(storage, provider));
  const [storedKeys, setStoredKeys] = useState<ReadonlySet<ProviderId>>(new Set());
  const [models, setModels] = useState<string[] | null>(null);
  const [listing, setListing] = useState(false);
  const [error, setError] = useState("");
  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout>>();
  // The stored key arrives later than a provider is chosen: it must not overwrite what the user
  // typed meanwhile, nor land in another provider's field.
  const keyLoad = useRef({ provider, edited: false });
  useEffect(() => () => clearTimeout(savedTimer.current), []);

  const refreshStoredKeys = useCallback(async () => {
    const keys = await Promise.all(PROVIDERS.map(async (p) => [p.id, await readKey(secrets, p.id)] as const));
    setStoredKeys(new Set(keys.filter(([, key]) => key !== "").map(([id]) => id)));
    return new Map(keys);
  }, [secrets]);

  const loadProvider = useCallback(
    async (id: ProviderId) => {
      keyLoad.current = { provider: id, edited: false };
      // Until its own key arrives the field is empty: the last provider's key must never be shown,
      // saved or sent as this one's.
      setKeyField("");
      setModelField(storedModelField(storage, id));
      setModels(null);
      setError("");
      try {
        const keys = await refreshStoredKeys();
        if (keyLoad.current.provider === id && !keyLoad.current.edited) setKeyField(keys.get(id) ?? "");
      } catch (failure) {
        setError(errorText(failure));
      }
    },
    [storage, refreshStoredKeys],
  );

  useEffect(() => {
    void loadProvider(readProvider(storage));
  }, [loadProvider, storage]);

  const chooseProvider = (id: ProviderId) => {
    saveProvider(storage, id);
    setProvider(id);
    void loadProvider(id);
  };

  /** Stores key and model; answers whether the key reached protected storage. */
  const save = async (): Promise<boolean> => {
    try {
      await saveKey(secrets, provider, keyField);
    } catch (failure) {
      setError(errorText(failure));
      return false;
    }
    saveModel(storage, provider, modelField);
    setModelField(storedModelField(storage, provider));
    await refreshStoredKeys().catch(() => undefined);
    track("ai_key_saved", { provider });
    setSaved(true);
    clearTimeout(savedTimer.current);
    savedTimer.current = setTimeout(() => setSaved(false), SAVED_MARK_MS);
    return true;
  };

  const listModels = async () => {
    setListing(true);
    setError("");
    try {
      await saveKey(secrets, provider, keyField);
      await refreshStoredKeys();
      const names = await assistant.listModels(provider);
      setModels(names);
      if (names.length === 0) setError("Nenhum modelo retornado.");
      else track("ai_models_listed", { provider, count: names.length });
    } catch (failure) {
      setError(failure instanceof MissingAiKeyError ? "Informe a chave para listar os modelos." : errorText(failure));
    } finally {
      setListing(false);
    }
  };

  return {
    provider,
    chooseProvider,
    keyField,
    setKeyField: (key: string) => {
      keyLoad.current.edited = true;
      setKeyField(key);
    },
    modelField,
    setModelField,
    storedKeys,
    models,
    listing,
    error,
    saved,
    save,
    listModels,
  };
}

export type ProviderSettings = ReturnType<typeof useProviderSettings>;
