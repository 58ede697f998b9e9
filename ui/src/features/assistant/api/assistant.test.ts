import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { newRequestTemplate } from "@/features/workspace";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { buildAssistantContext } from "../model/context";
import { MissingAiKeyError } from "../model/settings";
import { Assistant } from "./assistant";
import { fetchTransport } from "./transport";

interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage["headers"];
  body: string;
}

// One local stand-in answering in all three providers' shapes.
let server: Server;
let origin = "";
const seen: Seen[] = [];
let next: { status: number; body: unknown } | null = null;

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      seen.push({ method: request.method ?? "", url: request.url ?? "", headers: request.headers, body });
      const url = request.url ?? "";
      let answer: { status: number; body: unknown } = { status: 404, body: { error: { message: "no route" } } };
      if (next) answer = next;
      else if (url === "/api/v1/models") answer = { status: 200, body: { data: [{ id: "z/m" }, { id: "a/m" }] } };
      else if (url.endsWith(":generateContent"))
        answer = { status: 200, body: { candidates: [{ content: { parts: [{ text: "```javascript\npm.test('ok', () => {});\n```" }] } }] } };
      else if (url === "/chat/completions") answer = { status: 200, body: { choices: [{ message: { content: "resposta" } }] } };
      response.writeHead(answer.status, { "content-type": "application/json" });
      response.end(typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

function setup() {
  const storage = memoryStorage();
  const secrets = memorySecrets();
  const assistant = new Assistant({
    transport: fetchTransport,
    storage,
    secrets,
    baseUrl: async (provider) => (provider.id === "gemini" ? `${origin}/v1beta` : origin),
  });
  return { storage, secrets, assistant };
}

const context = buildAssistantContext(newRequestTemplate(), null);

beforeEach(() => {
  seen.length = 0;
  next = null;
});

describe("the assistant against a local stand-in", () => {
  it("lists OpenRouter's models without a key, sending no Authorization header", async () => {
    const { assistant } = setup();
    expect(await assistant.listModels("openrouter")).toEqual(["a/m", "z/m"]);
    expect(seen[0].headers.authorization).toBeUndefined();
  });

  it("a list that needs the key, and every action, fail with the missing-key error before any call", async () => {
    const { assistant, storage } = setup();
    await expect(assistant.listModels("gemini")).rejects.toBeInstanceOf(MissingAiKeyError);
    storage.setItem("quorvelin_ai_provider", "openrouter");
    await expect(assistant.generateTests(context)).rejects.toThrow("No AI API key configured.");
    expect(seen).toEqual([]);
  });

  it("generates tests with the chosen model and the key in Gemini's own header, fences removed", async () => {
    const { assistant, storage, secrets } = setup();
    await secrets.set("quorvelin_ai_key_gemini", "AIza-test");
    storage.setItem("quorvelin_ai_model_gemini", "gemini-x");
    expect(await assistant.generateTests(context)).toBe("pm.test('ok', () => {});");
    expect(seen[0].url).toBe("/v1beta/models/gemini-x:generateContent");
    expect(seen[0].headers["x-goog-api-key"]).toBe("AIza-test");
    expect(seen[0].headers.authorization).toBeUndefined();
  });

  it("an answer outside 200-299 fails with the provider's label, the status and its message", async () => {
    const { assistant, storage, secrets } = setup();
    storage.setItem("quorvelin_ai_provider", "openrouter");
    await secrets.set("quorvelin_ai_key_openrouter", "sk-or-1");
    next = { status: 429, body: { error: { message: "Rate limit exceeded" } } };
    await expect(assistant.askQuestion(context, "e?")).rejects.toThrow("OpenRouter (429): Rate limit exceeded");
  });

  it("explaining an error never fails: a missing key and a failure come back as text", async () => {
    const { assistant, storage, secrets } = setup();
    expect(await assistant.explainError(404, "nf")).toBe("Nenhuma chave de IA configurada. Adicione uma na aba AI da requisição.");
    storage.setItem("quorvelin_ai_provider", "deepseek");
    await secrets.set("quorvelin_ai_key_deepseek", "sk-1");
    expect(await assistant.explainError(404, "nf")).toBe("resposta");
    next = { status: 500, body: "" };
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await assistant.explainError(404, "nf")).toBe("Não foi possível conectar ao assistente de IA. DeepSeek (500): HTTP 500");
    expect(logged).toHaveBeenCalledWith("AI error:", expect.any(Error));
    logged.mockRestore();
  });
});
