import { describe, expect, it } from "vitest";
import { newRequestTemplate } from "@/features/workspace";
import { buildAssistantContext } from "./context";
import { cleanScriptAnswer, diagnosePrompt, explainErrorPrompt, questionPrompt, testsPrompt } from "./prompts";

const context = buildAssistantContext({ ...newRequestTemplate(), url: "http://127.0.0.1:1/x" }, null);
const contextText = JSON.stringify(context, null, 2);

describe("answer cleaning", () => {
  it.each([
    ["```javascript\npm.test('a', () => {});\n```", "pm.test('a', () => {});"],
    ["  ```\ncode\n```  ", "code"],
    ["```js\nconst a = 1;\n\nconst b = 2;\n```", "const a = 1;\n\nconst b = 2;"],
    ["\n plain script \n", "plain script"],
    ["Here:\n```js\nx\n```", "Here:\n```js\nx\n```"],
    ["```js\na\n```\ntext\n```js\nb\n```", "```js\na\n```\ntext\n```js\nb\n```"],
  ])("%j → %j", (answer, script) => expect(cleanScriptAnswer(answer)).toBe(script));
});

describe("the texts sent with each action", () => {
  it("tests: the API summary in the rules and the context as indented JSON", () => {
    const { system, user } = testsPrompt(context);
    expect(system.split("\n").slice(0, 4)).toEqual([
      "You are an API testing assistant inside an HTTP client.",
      "Write a post-response test script in plain JavaScript for the request and response the user provides.",
      "",
      "Available API inside a post-response script (NOTHING else exists):",
    ]);
    expect(system.endsWith("- Keep it under 40 lines. Each pm.test name must be short and in English.")).toBe(true);
    expect(user).toBe(`Request and response context (JSON):\n${contextText}`);
  });

  it.each([
    [["URL sem protocolo", "Bearer sem token"], "Static checks already shown to the user:\n- URL sem protocolo\n- Bearer sem token"],
    [[], "Static checks reported nothing."],
  ])("diagnosis with checks %j", (titles, head) => {
    const { system, user } = diagnosePrompt(context, titles);
    expect(user).toBe(`${head}\n\nRequest and response context (JSON):\n${contextText}`);
    expect(system.endsWith("- Reply in Portuguese.")).toBe(true);
  });

  it("question: the context, an empty line and the question", () => {
    expect(questionPrompt(context, "por que 401?").user).toBe(`Request context (JSON):\n${contextText}\n\nQuestion: por que 401?`);
  });

  it("error explanation: the status and the body by the body rule on three lines", () => {
    const { system, user } = explainErrorPrompt(404, '{"error":"nf","session":"s1"}');
    expect(system).toBe("Explain why this API error likely occurred and how to fix the request.\nAt most 3 sentences, no preamble. Reply in Portuguese.");
    expect(user).toBe('The API returned status code 404.\nResponse body:\n{\n  "error": "nf",\n  "session": "<redacted>"\n}');
  });
});
