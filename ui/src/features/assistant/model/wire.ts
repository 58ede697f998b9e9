// The providers' wire forms: the requests for the model list and for one answer, and what is read back.
import { PRODUCT_WEB_ADDRESS, type Provider } from "./providers";
import type { Prompt } from "./prompts";

export interface ProviderCall {
  method: "GET" | "POST";
  url: string;
  headers: Record<string, string>;
  /** JSON text, or absent for a call without body. */
  body?: string;
}

function authHeaders(provider: Provider, key: string): Record<string, string> {
  if (provider.wire === "gemini") return { "x-goog-api-key": key };
  return key ? { Authorization: `Bearer ${key}` } : {};
}

const MODEL_LIST_PATH: Record<Provider["id"], string> = {
  gemini: "/models?pageSize=200",
  openrouter: "/api/v1/models",
  deepseek: "/models",
};

const CHAT_PATH: Record<Exclude<Provider["id"], "gemini">, string> = {
  openrouter: "/api/v1/chat/completions",
  deepseek: "/chat/completions",
};

export function modelListCall(provider: Provider, base: string, key: string): ProviderCall {
  return { method: "GET", url: base + MODEL_LIST_PATH[provider.id], headers: authHeaders(provider, key) };
}

export function answerCall(provider: Provider, base: string, key: string, model: string, prompt: Prompt): ProviderCall {
  const json = { "Content-Type": "application/json" };
  if (provider.id === "gemini") {
    return {
      method: "POST",
      url: `${base}/models/${encodeURIComponent(model)}:generateContent`,
      headers: { ...authHeaders(provider, key), ...json },
      body: JSON.stringify({
        systemInstruction: { parts: [{ text: prompt.system }] },
        contents: [{ role: "user", parts: [{ text: prompt.user }] }],
      }),
    };
  }
  const referer: Record<string, string> = provider.id === "openrouter" ? { "HTTP-Referer": PRODUCT_WEB_ADDRESS, "X-Title": "Quorvelin" } : {};
  return {
    method: "POST",
    url: base + CHAT_PATH[provider.id],
    headers: { ...authHeaders(provider, key), ...json, ...referer },
    body: JSON.stringify({
      model,
      messages: [
        { role: "system", content: prompt.system },
        { role: "user", content: prompt.user },
      ],
    }),
  };
}

type Json = Record<string, unknown>;

const asObject = (value: unknown): Json | undefined =>
  value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Json) : undefined;
const asList = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const asText = (value: unknown): string => (typeof value === "string" ? value : "");

const byCharCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function modelNames(provider: Provider, answer: unknown): string[] {
  const body = asObject(answer);
  const names =
    provider.wire === "gemini"
      ? asList(body?.models)
          .map(asObject)
          .filter((model) => asList(model?.supportedGenerationMethods).includes("generateContent"))
          .map((model) => asText(model?.name).replace(/^models\//, ""))
      : asList(body?.data).map((entry) => asText(asObject(entry)?.id));
  return names.filter((name) => name !== "").sort(byCharCode);
}

/** The answer's text; missing pieces give the empty text. */
export function answerText(provider: Provider, answer: unknown): string {
  const body = asObject(answer);
  if (provider.wire === "gemini") {
    const content = asObject(asObject(asList(body?.candidates)[0])?.content);
    return asList(content?.parts)
      .map((part) => asText(asObject(part)?.text))
      .join("");
  }
  return asText(asObject(asObject(asList(body?.choices)[0])?.message)?.content);
}

/** A status outside 200-299: "{label} ({status}): {message}", the message taken from the answer where it has one. */
export function providerErrorText(provider: Provider, status: number, bodyText: string, parsed: unknown): string {
  const body = asObject(parsed);
  const message =
    (typeof body?.error === "string" && body.error) ||
    asText(asObject(body?.error)?.message) ||
    asText(body?.message) ||
    bodyText.slice(0, 300) ||
    `HTTP ${status}`;
  return `${provider.label} (${status}): ${message}`;
}
