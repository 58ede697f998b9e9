import { describe, expect, it } from "vitest";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { migrateStoredSettings, readKey, readModel, readProvider, saveKey, saveModel } from "./settings";

describe("settings on this computer", () => {
  it.each([[null, "gemini"], ["deepseek", "deepseek"], ["openai", "gemini"], ["", "gemini"]])("stored provider %j reads as %s", (stored, id) => {
    const storage = memoryStorage();
    if (stored !== null) storage.setItem("quorvelin_ai_provider", stored);
    expect(readProvider(storage)).toBe(id);
  });

  it("a model equal to the default, or empty, leaves no entry; others are kept trimmed", () => {
    const storage = memoryStorage();
    saveModel(storage, "openrouter", "  anthropic/x  ");
    expect(storage.items.get("quorvelin_ai_model_openrouter")).toBe("anthropic/x");
    saveModel(storage, "openrouter", " openai/gpt-4o-mini ");
    expect(storage.items.has("quorvelin_ai_model_openrouter")).toBe(false);
    expect(readModel(storage, "openrouter")).toBe("openai/gpt-4o-mini");
    saveModel(storage, "deepseek", "x");
    saveModel(storage, "deepseek", "   ");
    expect(storage.items.size).toBe(0);
  });

  it("keys go to protected storage trimmed; an empty key removes the stored one", async () => {
    const secrets = memorySecrets();
    await saveKey(secrets, "deepseek", "  sk-1 ");
    expect(secrets.items.get("quorvelin_ai_key_deepseek")).toBe("sk-1");
    expect(await readKey(secrets, "deepseek")).toBe("sk-1");
    await saveKey(secrets, "deepseek", " ");
    expect(secrets.items.size).toBe(0);
  });
});

describe("moving older entries out of local storage", () => {
  it("moves each provider's key and removes the local copy only after the protected write", async () => {
    const storage = memoryStorage();
    storage.setItem("quorvelin_ai_key_gemini", " AIza-1 ");
    storage.setItem("quorvelin_ai_key_deepseek", "sk-2");
    const secrets = memorySecrets();
    const seenLocally: (string | null)[] = [];
    const set = secrets.set;
    secrets.set = async (key, value) => {
      seenLocally.push(storage.getItem(key));
      await set(key, value);
    };
    await migrateStoredSettings(storage, secrets);
    expect(Object.fromEntries(secrets.items)).toEqual({ quorvelin_ai_key_gemini: "AIza-1", quorvelin_ai_key_deepseek: "sk-2" });
    expect(seenLocally).toEqual([" AIza-1 ", "sk-2"]);
    expect(storage.items.size).toBe(0);
  });

  it("a failed protected write keeps the local copy for the next start and stores nothing elsewhere", async () => {
    const storage = memoryStorage();
    storage.setItem("quorvelin_ai_key_openrouter", "sk-or-1");
    storage.setItem("quorvelin_ai_key", "AIza-old");
    const secrets = memorySecrets();
    secrets.failWrites = true;
    await expect(migrateStoredSettings(storage, secrets)).rejects.toBe("Secret Service is not available");
    expect(storage.items.get("quorvelin_ai_key_openrouter")).toBe("sk-or-1");
    expect(storage.items.get("quorvelin_ai_key")).toBe("AIza-old");
    expect(secrets.items.size).toBe(0);
    secrets.failWrites = false;
    await migrateStoredSettings(storage, secrets);
    expect(storage.items.size).toBe(0);
    expect(Object.fromEntries(secrets.items)).toEqual({ quorvelin_ai_key_openrouter: "sk-or-1", quorvelin_ai_key_gemini: "AIza-old" });
  });

  it.each([
    ["fill empty Gemini slots", {}, { quorvelin_ai_key_gemini: "AIza-old" }, { quorvelin_ai_model_gemini: "gemini-x" }],
    [
      "leave a newer local Gemini key and model in place",
      { quorvelin_ai_key_gemini: "AIza-new", quorvelin_ai_model_gemini: "gemini-new" },
      { quorvelin_ai_key_gemini: "AIza-new" },
      { quorvelin_ai_model_gemini: "gemini-new" },
    ],
  ])("the single older key and model %s", async (_case, local: Record<string, string>, secretsAfter, storageAfter) => {
    const storage = memoryStorage();
    for (const [key, value] of Object.entries(local)) storage.setItem(key, value);
    storage.setItem("quorvelin_ai_key", "AIza-old");
    storage.setItem("quorvelin_ai_model", " gemini-x ");
    const secrets = memorySecrets();
    await migrateStoredSettings(storage, secrets);
    expect(Object.fromEntries(secrets.items)).toEqual(secretsAfter);
    expect(Object.fromEntries(storage.items)).toEqual(storageAfter);
  });

  it("an older key does not replace a key already in protected storage, and leaves no local copy", async () => {
    const storage = memoryStorage();
    storage.setItem("quorvelin_ai_key", "AIza-old");
    const secrets = memorySecrets();
    secrets.items.set("quorvelin_ai_key_gemini", "AIza-current");
    await migrateStoredSettings(storage, secrets);
    expect(secrets.items.get("quorvelin_ai_key_gemini")).toBe("AIza-current");
    expect(storage.items.size).toBe(0);
  });
});
