import { afterAll, beforeEach, describe, expect, it, vi } from "vitest";
import { newRequestTemplate } from "@/features/workspace";
import { buildAssistantContext } from "../model/context";
import { MissingAiKeyError } from "../model/settings";
import { startProviderStandin } from "../testing";

const standin = await startProviderStandin();
afterAll(standin.close);
beforeEach(standin.reset);

const context = buildAssistantContext(newRequestTemplate(), null);

describe("the assistant against a local stand-in", () => {
  it("lists OpenRouter's models without a key, sending no Authorization header", async () => {
    const { assistant } = standin.assistant();
    expect(await assistant.listModels("openrouter")).toEqual(["a/m", "z/m"]);
    expect(standin.received[0].headers.authorization).toBeUndefined();
  });

  it("a list that needs the key, and every action, fail with the missing-key error before any call", async () => {
    const { assistant, storage } = standin.assistant();
    await expect(assistant.listModels("gemini")).rejects.toBeInstanceOf(MissingAiKeyError);
    storage.setItem("quorvelin_ai_provider", "openrouter");
    await expect(assistant.generateTests(context)).rejects.toThrow("No AI API key configured.");
    expect(standin.received).toEqual([]);
  });

  it("generates tests with the chosen model and the key in Gemini's own header, fences removed", async () => {
    const { assistant, storage, secrets } = standin.assistant();
    await secrets.set("quorvelin_ai_key_gemini", "AIza-test");
    storage.setItem("quorvelin_ai_model_gemini", "gemini-x");
    expect(await assistant.generateTests(context)).toBe("pm.test('ok', () => {});");
    expect(standin.received[0].url).toBe("/v1beta/models/gemini-x:generateContent");
    expect(standin.received[0].headers["x-goog-api-key"]).toBe("AIza-test");
    expect(standin.received[0].headers.authorization).toBeUndefined();
  });

  it("an answer outside 200-299 fails with the provider's label, the status and its message", async () => {
    const { assistant, storage, secrets } = standin.assistant();
    storage.setItem("quorvelin_ai_provider", "openrouter");
    await secrets.set("quorvelin_ai_key_openrouter", "sk-or-1");
    standin.answerNext({ status: 429, body: { error: { message: "Rate limit exceeded" } } });
    await expect(assistant.askQuestion(context, "e?")).rejects.toThrow("OpenRouter (429): Rate limit exceeded");
  });

  it("explaining an error never fails: a missing key and a failure come back as text", async () => {
    const { assistant, storage, secrets } = standin.assistant();
    expect(await assistant.explainError(404, "nf")).toBe("Nenhuma chave de IA configurada. Adicione uma na aba AI da requisição.");
    storage.setItem("quorvelin_ai_provider", "deepseek");
    await secrets.set("quorvelin_ai_key_deepseek", "sk-1");
    expect(await assistant.explainError(404, "nf")).toBe("resposta");
    standin.answerNext({ status: 500, body: "" });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await assistant.explainError(404, "nf")).toBe("Não foi possível conectar ao assistente de IA. DeepSeek (500): HTTP 500");
    expect(logged).toHaveBeenCalledWith("AI error:", expect.any(Error));
    logged.mockRestore();
  });
});
