import { describe, expect, it } from "vitest";
import { providerById } from "./providers";
import { answerCall, answerText, modelListCall, modelNames, providerErrorText } from "./wire";

const prompt = { system: "be brief", user: "hi" };
const gemini = providerById("gemini");
const openrouter = providerById("openrouter");
const deepseek = providerById("deepseek");

describe("the wire forms", () => {
  it("Gemini: the model in the path, the key in its own header, system and user parts", () => {
    const call = answerCall(gemini, "http://127.0.0.1:1/v1beta", "AIza-k", "models/a b", prompt);
    expect(call.method).toBe("POST");
    expect(call.url).toBe("http://127.0.0.1:1/v1beta/models/models%2Fa%20b:generateContent");
    expect(call.headers).toEqual({ "x-goog-api-key": "AIza-k", "Content-Type": "application/json" });
    expect(JSON.parse(call.body!)).toEqual({
      systemInstruction: { parts: [{ text: "be brief" }] },
      contents: [{ role: "user", parts: [{ text: "hi" }] }],
    });
  });

  it.each([
    [openrouter, "/api/v1/chat/completions", { "HTTP-Referer": "https://quorvelin.invalid", "X-Title": "Quorvelin" }],
    [deepseek, "/chat/completions", {}],
  ])("$label: chat completions with a bearer key", (provider, path, extra) => {
    const call = answerCall(provider, "http://127.0.0.1:1", "sk-1", "m-1", prompt);
    expect(call.url).toBe(`http://127.0.0.1:1${path}`);
    expect(call.headers).toEqual({ Authorization: "Bearer sk-1", "Content-Type": "application/json", ...extra });
    expect(JSON.parse(call.body!)).toEqual({
      model: "m-1",
      messages: [
        { role: "system", content: "be brief" },
        { role: "user", content: "hi" },
      ],
    });
  });

  it("model lists: the paths, and no Authorization header without a key", () => {
    expect(modelListCall(gemini, "B", "k")).toEqual({ method: "GET", url: "B/models?pageSize=200", headers: { "x-goog-api-key": "k" } });
    expect(modelListCall(openrouter, "B", "")).toEqual({ method: "GET", url: "B/api/v1/models", headers: {} });
    expect(modelListCall(deepseek, "B", "sk")).toEqual({ method: "GET", url: "B/models", headers: { Authorization: "Bearer sk" } });
  });
});

describe("reading answers", () => {
  it("Gemini's list keeps generating models, without the prefix, sorted by character code", () => {
    const answer = {
      models: [
        { name: "models/gemini-b", supportedGenerationMethods: ["generateContent"] },
        { name: "models/embed", supportedGenerationMethods: ["embedContent"] },
        { name: "models/Gemini-a", supportedGenerationMethods: ["countTokens", "generateContent"] },
        { name: "", supportedGenerationMethods: ["generateContent"] },
        { supportedGenerationMethods: ["generateContent"] },
        "junk",
      ],
    };
    expect(modelNames(gemini, answer)).toEqual(["Gemini-a", "gemini-b"]);
    expect(modelNames(openrouter, { data: [{ id: "z/1" }, { id: "" }, {}, { id: "a/2" }] })).toEqual(["a/2", "z/1"]);
    expect(modelNames(deepseek, { data: "nope" })).toEqual([]);
  });

  it.each([
    [gemini, { candidates: [{ content: { parts: [{ text: "a" }, { inlineData: {} }, { text: "b" }] } }, { content: { parts: [{ text: "no" }] } }] }, "ab"],
    [gemini, { candidates: [] }, ""],
    [gemini, { candidates: [{}] }, ""],
    [gemini, {}, ""],
    [openrouter, { choices: [{ message: { content: "yes" } }, { message: { content: "no" } }] }, "yes"],
    [deepseek, { choices: [{ message: {} }] }, ""],
    [deepseek, { choices: [{ message: { content: 7 } }] }, ""],
    [deepseek, null, ""],
  ])("%# %j gives %j", (provider, answer, text) => expect(answerText(provider, answer)).toBe(text));

  it.each([
    [429, '{"error":{"message":"slow down"}}', "OpenRouter (429): slow down"],
    [401, '{"error":"bad key"}', "OpenRouter (401): bad key"],
    [400, '{"message":"bad"}', "OpenRouter (400): bad"],
    [502, "x".repeat(400), `OpenRouter (502): ${"x".repeat(300)}`],
    [500, "", "OpenRouter (500): HTTP 500"],
    [404, '{"error":{"code":5}}', 'OpenRouter (404): {"error":{"code":5}}'],
  ])("status %i with %s fails with %s", (status, body, text) => {
    let parsed: unknown;
    try {
      parsed = JSON.parse(body);
    } catch {
      parsed = undefined;
    }
    expect(providerErrorText(openrouter, status, body, parsed)).toBe(text);
  });
});
