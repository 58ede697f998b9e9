// The fixed texts the assistant sends with each action.
import { contextJson, type AssistantContext } from "./context";
import { redactBody } from "./redaction";

export interface Prompt {
  system: string;
  user: string;
}

const API_SUMMARY = [
  "Available API inside a post-response script (NOTHING else exists):",
  "  pm.response.status            -> number (alias: pm.response.code)",
  "  pm.response.statusText        -> string",
  "  pm.response.responseTime      -> number (ms)",
  "  pm.response.json()            -> parsed body, or null when not JSON",
  "  pm.response.text()            -> raw body string",
  "  pm.response.headers.get(name) -> string | undefined",
  "  pm.request.url, pm.request.method, pm.request.headers.get(name)",
  "  pm.environment.set(key, value) / .get(key) / .has(key) / .unset(key)",
  "  pm.variables.*, pm.collectionVariables.*, pm.globals.* (all the same object as pm.environment)",
  "  pm.test(name, fn)             -> declares a test",
  "  pm.expect(value)              -> assertion, chainable with .to/.be/.have/.and",
  "Assertions supported by pm.expect (and only these):",
  "  .equal(v) .eql(v) .include(v) .a(typeString) .ok() .above(n) .below(n) .status(code) .not",
  "Notes:",
  "  - there is NO .length, NO .property(), NO .match(), NO .empty, NO pm.sendRequest",
  "  - use plain JavaScript for anything else, e.g. pm.expect(Array.isArray(json.items)).to.ok()",
  "  - console.log/warn/error are captured and shown in the app console",
].join("\n");

const lines = (...parts: string[]) => parts.join("\n");

export function testsPrompt(context: AssistantContext): Prompt {
  return {
    system: lines(
      "You are an API testing assistant inside an HTTP client.",
      "Write a post-response test script in plain JavaScript for the request and response the user provides.",
      "",
      API_SUMMARY,
      "",
      "Rules:",
      "- Output ONLY JavaScript. No markdown fences, no prose, no explanation.",
      "- Cover: the status code, meaningful response headers, the response shape and the",
      "  important fields actually present in the body, plus a response time sanity check.",
      "- Assert on STRUCTURE and stable values, never on volatile ones such as",
      "  timestamps, generated ids or tokens.",
      "- Values shown as <redacted> were redacted for privacy: never assert on them.",
      "- If the response clearly carries a reusable auth token or resource id, add a",
      "  pm.environment.set(...) line at the end so it can be chained into the next request.",
      "- Keep it under 40 lines. Each pm.test name must be short and in English.",
    ),
    user: lines("Request and response context (JSON):", contextJson(context)),
  };
}

export function diagnosePrompt(context: AssistantContext, checkTitles: readonly string[]): Prompt {
  const checks =
    checkTitles.length > 0
      ? lines("Static checks already shown to the user:", ...checkTitles.map((title) => `- ${title}`))
      : "Static checks reported nothing.";
  return {
    system: lines(
      "You are an API debugging assistant inside an HTTP client.",
      "Explain what is likely wrong with the request/response the user provides, and how to fix it.",
      "",
      "Rules:",
      "- Be concrete and actionable, referring to the actual URL, headers, auth and body given.",
      "- At most 6 short bullet points, ordered by likelihood. No preamble, no closing summary.",
      "- Each bullet: the likely cause, then the concrete fix.",
      "- Values shown as <redacted> were redacted for privacy — do not speculate about them.",
      "- The client already reported the static checks listed below: do not repeat them,",
      "  build on them.",
      "- Reply in Portuguese.",
    ),
    user: lines(checks, "", "Request and response context (JSON):", contextJson(context)),
  };
}

export function questionPrompt(context: AssistantContext, question: string): Prompt {
  return {
    system: lines(
      "You are an assistant embedded in an HTTP client, answering",
      "questions about the request the user currently has open.",
      "",
      "Rules:",
      "- Answer only what was asked, grounded in the provided context. Be brief.",
      "- If you output code, use a plain fenced block and keep it runnable.",
      "- Post-response scripts run in a restricted sandbox:",
      API_SUMMARY,
      "- Values shown as <redacted> were redacted for privacy.",
      "- Answer in the same language the question was asked in.",
    ),
    user: lines("Request context (JSON):", contextJson(context), "", `Question: ${question}`),
  };
}

export function explainErrorPrompt(status: number, rawBody: string): Prompt {
  return {
    system: lines(
      "Explain why this API error likely occurred and how to fix the request.",
      "At most 3 sentences, no preamble. Reply in Portuguese.",
    ),
    user: lines(`The API returned status code ${status}.`, "Response body:", redactBody(rawBody)),
  };
}

/** A script answer wrapped whole in one fenced block gives the code inside. */
export function cleanScriptAnswer(answer: string): string {
  const trimmed = answer.trim();
  const fenced = /^```[A-Za-z0-9_+-]*[ \t]*\r?\n([\s\S]*?)\r?\n?```$/.exec(trimmed);
  const whole = fenced !== null && !fenced[1].includes("```");
  return (whole ? fenced[1] : trimmed).trim();
}
