// The assistant in real Chromium against the real back end, with one local stand-in per provider:
// keys set, moved and used, model lists, tests generated and run, a 404 explained. Each stand-in
// checks that no secret of the request reached a prompt and that its key came only in its own
// authentication header.
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment } from "./environment";

interface Received {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

type Answer = { status: number; body: unknown };

function standin(answer: (path: string, body: string) => Answer) {
  const received: Received[] = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString("utf8")));
    request.on("end", () => {
      // The back end's client ends a URL without query with a bare "?"; the path is read without it.
      const url = new URL(request.url ?? "/", "http://standin");
      const path = url.pathname + url.search;
      received.push({ method: request.method ?? "", path, headers: request.headers, body });
      const { status, body: json } = answer(path, body);
      response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(json));
    });
  });
  return { server, received };
}

const listen = (server: Server) =>
  new Promise<string>((done) => server.listen(0, "127.0.0.1", () => done(`http://127.0.0.1:${(server.address() as AddressInfo).port}`)));

const GENERATED = "```javascript\npm.test('Status is 200', () => {\n  pm.expect(pm.response.status).to.equal(200);\n});\n```";
const EXPLAINED = "O recurso não existe: confira o caminho /missing.";

const gemini = standin((path) => {
  if (path.startsWith("/v1beta/models?"))
    return {
      status: 200,
      body: {
        models: [
          { name: "models/gemini-live", supportedGenerationMethods: ["generateContent"] },
          { name: "models/embedding", supportedGenerationMethods: ["embedContent"] },
          { name: "models/gemini-lite", supportedGenerationMethods: ["generateContent"] },
        ],
      },
    };
  if (path.endsWith(":generateContent")) return { status: 200, body: { candidates: [{ content: { parts: [{ text: GENERATED }] } }] } };
  return { status: 404, body: { error: { message: "unknown path" } } };
});
const openrouter = standin((path) =>
  path === "/api/v1/models"
    ? { status: 200, body: { data: [{ id: "openai/gpt-4o-mini" }, { id: "anthropic/model" }] } }
    : { status: 404, body: { error: { message: "unknown path" } } },
);
const deepseek = standin((path) =>
  path === "/chat/completions"
    ? { status: 200, body: { choices: [{ message: { content: EXPLAINED } }] } }
    : { status: 404, body: { error: { message: "unknown path" } } },
);

// The API the user works on: one resource with secrets in its answer, and nothing else.
const target = createServer((request, response) => {
  if (new URL(request.url ?? "/", "http://x").pathname === "/users/1")
    return void response
      .writeHead(200, { "Content-Type": "application/json", "Set-Cookie": "session=RESP-COOKIE-SECRET" })
      .end(JSON.stringify({ id: 1, name: "Ana", token: "RESP-TOKEN-SECRET" }));
  response.writeHead(404, { "Content-Type": "application/json" }).end('{"error":"Not Found"}');
});

const [geminiUrl, openrouterUrl, deepseekUrl, targetUrl] = await Promise.all([gemini.server, openrouter.server, deepseek.server, target].map(listen));

const started = await startBrowserEnvironment({
  backEndEnv: {
    QUORVELIN_GEMINI_API_URL: `${geminiUrl}/v1beta`,
    QUORVELIN_OPENROUTER_API_URL: openrouterUrl,
    QUORVELIN_DEEPSEEK_API_URL: deepseekUrl,
    QUORVELIN_UPDATE_ENDPOINT: `${targetUrl}/latest.json`,
  },
});
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the assistant tests: ${started}`);

// Every secret value the request carries; none may reach a provider.
const SECRETS = ["QUERY-TOKEN-SECRET", "BEARER-SECRET-abcdef", "COOKIE-SECRET", "APIKEY-SECRET", "BODY-PASSWORD-SECRET", "RESP-COOKIE-SECRET", "RESP-TOKEN-SECRET"];
const CURL =
  `curl -X POST '${targetUrl}/users/1?access_token=QUERY-TOKEN-SECRET&page=2' ` +
  "-H 'Authorization: Bearer BEARER-SECRET-abcdef' -H 'Cookie: sid=COOKIE-SECRET' -H 'X-API-Key: APIKEY-SECRET' " +
  `-H 'Content-Type: application/json' --data '{"user":{"name":"ana","password":"BODY-PASSWORD-SECRET"}}'`;
const GEMINI_KEY = "AIza-GEMINI-KEY-123";
const OLD_DEEPSEEK_KEY = "sk-OLD-DEEPSEEK-KEY";

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;
const shot = async (target: Page, name: string) => {
  if (SHOTS) await target.screenshot({ path: `${SHOTS}/assistant-${name}.png` });
};

describe.skipIf(env === null)("the assistant in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    dev = await buildDevInterface();
    context = await env!.browser.newContext({ viewport: { width: 1400, height: 900 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: env!.origin });
    // A key left in local storage by an older version, there before the page first starts.
    await context.addInitScript((key) => {
      if (sessionStorage.getItem("seeded") === null) {
        localStorage.setItem("quorvelin_ai_key_deepseek", key);
        sessionStorage.setItem("seeded", "1");
      }
    }, OLD_DEEPSEEK_KEY);
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByLabel("Request URL").waitFor();
  }, 180_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await env?.close();
    await Promise.all([gemini.server, openrouter.server, deepseek.server, target].map((server) => new Promise((done) => server.close(done))));
  });

  afterEach(async ({ task }) => {
    if (task.result?.state === "fail") await shot(page, "failed");
  });

  const panel = () => page.getByRole("tabpanel", { name: "AI" });
  const send = async () => {
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByRole("button", { name: "Send" }).waitFor();
  };
  const setUrl = async (url: string) => {
    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(url);
  };
  const openSettings = async () => {
    if ((await panel().getByRole("group", { name: "Configurações da IA" }).count()) === 0)
      await panel().getByRole("button", { name: /^(Configurar chave|Gemini|OpenRouter|DeepSeek)$/ }).click();
  };

  it("moves an older key out of local storage at start-up", async () => {
    await page.waitForFunction(() => localStorage.getItem("quorvelin_ai_key_deepseek") === null);
    const values = await page.evaluate(() => Object.values({ ...localStorage }).join("\n"));
    expect(values).not.toContain(OLD_DEEPSEEK_KEY);
  });

  it("sends the pasted request, then lists OpenRouter's models without a key and Gemini's with one", async () => {
    await page.evaluate((text) => navigator.clipboard.writeText(text), CURL);
    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+v");
    await send();
    await page.getByText("RESP-TOKEN-SECRET").first().waitFor();

    await page.getByRole("tab", { name: /^AI/ }).click();
    await panel().getByText("Resposta 200 disponível").waitFor();
    await shot(page, "home");
    await openSettings();
    await panel().getByRole("radio", { name: /^OpenRouter/ }).click();
    await panel().getByRole("button", { name: /Listar/ }).click();
    await panel().getByText("2 disponíveis").waitFor();
    expect(openrouter.received.map((call) => [call.method, call.path, call.headers.authorization])).toEqual([["GET", "/api/v1/models", undefined]]);

    await panel().getByRole("radio", { name: /^Gemini/ }).click();
    await panel().getByLabel(/^API key/).fill(GEMINI_KEY);
    await panel().getByRole("button", { name: "Salvar" }).click();
    await panel().getByRole("button", { name: "Salvo" }).waitFor();
    await panel().getByRole("button", { name: "Gemini", exact: true }).waitFor();
    await panel().getByRole("button", { name: /Listar/ }).click();
    await panel().getByText("2 disponíveis").waitFor();
    const model = panel().getByRole("combobox", { name: "Modelo" });
    await model.fill("lite");
    await panel().getByRole("option", { name: "gemini-lite" }).waitFor();
    await shot(page, "models");
    await model.press("Enter");
    expect(await model.inputValue()).toBe("gemini-lite");
    await panel().getByRole("button", { name: "Ver o que seria enviado desta requisição", exact: false }).click();
    await shot(page, "settings");
    await panel().getByRole("button", { name: /^(Salvar|Salvo)$/ }).click();
    await page.waitForFunction(() => localStorage.getItem("quorvelin_ai_model_gemini") === "gemini-lite");
  });

  it("generates tests from the response, inserts them into Scripts and they pass on the next send", async () => {
    await panel().getByRole("button", { name: /^Gerar testes da última resposta/ }).click();
    const script = panel().getByRole("region", { name: "Post-response" });
    await script.waitFor();
    expect(await script.locator("pre").textContent()).toBe("pm.test('Status is 200', () => {\n  pm.expect(pm.response.status).to.equal(200);\n});");
    await shot(page, "tests");
    await panel().getByRole("button", { name: "Inserir em Scripts" }).click();
    await page.getByRole("tab", { name: /^Scripts/, selected: true }).waitFor();
    await page.getByText("Status is 200").first().waitFor();
    await send();
    await page.getByRole("tab", { name: /^Tests/ }).click();
    await page.getByText("1 passed").waitFor();

    const call = gemini.received.at(-1)!;
    expect(call.path).toBe("/v1beta/models/gemini-lite:generateContent");
    const prompt = JSON.parse(call.body).contents[0].parts[0].text as string;
    expect(prompt).toContain('"access_token": "<redacted>"');
    expect(prompt).toContain('"page": "2"');
  });

  it("explains a 404 with the key moved from local storage", async () => {
    await page.getByRole("tab", { name: /^AI/ }).click();
    await openSettings();
    await panel().getByRole("radio", { name: /^DeepSeek/ }).click();
    // The stored key is read from protected storage after the choice.
    await expect.poll(() => panel().getByLabel(/^API key/).inputValue()).toBe(OLD_DEEPSEEK_KEY);
    await setUrl(`${targetUrl}/missing`);
    await send();
    await page.getByRole("button", { name: "Explain error" }).click();
    const insight = page.getByRole("region", { name: "AI insight" });
    await insight.getByText(EXPLAINED).waitFor();
    await page.getByRole("button", { name: "Explain again" }).waitFor();
    await shot(page, "explain");
    const call = deepseek.received.at(-1)!;
    expect(call.headers.authorization).toBe(`Bearer ${OLD_DEEPSEEK_KEY}`);
    expect(JSON.parse(call.body).messages[1].content).toBe('The API returned status code 404.\nResponse body:\n{\n  "error": "Not Found"\n}');
  });

  it("no secret reached a prompt, each key only its own header, and no provider call shows in history or console", async () => {
    const all = [...gemini.received, ...openrouter.received, ...deepseek.received];
    expect(all.length).toBe(4);
    for (const call of all) {
      const seen = [call.path, call.body, ...Object.values(call.headers).flat()].join("\n");
      for (const secret of SECRETS) expect(seen, call.path).not.toContain(secret);
    }
    const keyPlaces = (key: string) =>
      all.flatMap((call) => {
        const places = Object.entries(call.headers).filter(([, value]) => String(value).includes(key)).map(([name]) => name);
        if (call.path.includes(key)) places.push("path");
        if (call.body.includes(key)) places.push("body");
        return places;
      });
    expect(new Set(keyPlaces(GEMINI_KEY))).toEqual(new Set(["x-goog-api-key"]));
    expect(new Set(keyPlaces(OLD_DEEPSEEK_KEY))).toEqual(new Set(["authorization"]));
    expect(gemini.received.every((call) => call.headers["x-goog-api-key"] === GEMINI_KEY)).toBe(true);
    expect(openrouter.received.concat(deepseek.received).some((call) => JSON.stringify(call.headers).includes(GEMINI_KEY))).toBe(false);

    const storage = await page.evaluate(() => Object.values({ ...localStorage }).join("\n"));
    expect(storage).not.toContain(GEMINI_KEY);
    expect(storage).not.toContain(OLD_DEEPSEEK_KEY);

    await page.getByRole("button", { name: "Console" }).click();
    const console = page.getByRole("region", { name: "Console" });
    await console.getByText(`Sending POST request to ${targetUrl}/missing`, { exact: false }).first().waitFor();
    const consoleText = (await console.textContent())!;
    for (const provider of [geminiUrl, openrouterUrl, deepseekUrl]) expect(consoleText).not.toContain(provider);
    await page.getByRole("tab", { name: "History" }).click();
    const history = page.getByRole("tabpanel", { name: "History" });
    await history.getByText(`${targetUrl}/missing`, { exact: false }).first().waitFor();
    const historyText = (await history.textContent())!;
    for (const provider of [geminiUrl, openrouterUrl, deepseekUrl]) expect(historyText).not.toContain(provider);
  });

  it("the gallery's samples: a long model list, a question and an explained error, each inside its frame", async () => {
    const gallery = await context.newPage();
    await gallery.goto(env!.entry("/dev/gallery?section=assistant"));
    const sample = gallery.locator("div").filter({ has: gallery.getByText("Gemini key stored (130 models to list)", { exact: true }) }).last();
    await sample.getByRole("button", { name: "Gemini", exact: true }).click();
    await sample.getByRole("button", { name: /Listar/ }).click();
    await sample.getByText("130 disponíveis").waitFor();
    await sample.getByRole("button", { name: "Ver modelos" }).click();
    expect(await sample.getByRole("option").count()).toBe(100);
    await sample.getByText("+30 — refine a busca").waitFor();
    await shot(gallery, "gallery-models");
    await sample.getByRole("combobox", { name: "Modelo" }).fill("nothing-like-this");
    await sample.getByText("Nenhum modelo casa com “nothing-like-this”. O texto digitado será usado mesmo assim.").waitFor();
    await sample.getByRole("combobox", { name: "Modelo" }).press("Escape");

    await sample.getByRole("textbox", { name: "Pergunta" }).fill("Por que 404?");
    await sample.getByRole("textbox", { name: "Pergunta" }).press("Enter");
    await sample.getByRole("region", { name: "Resposta" }).waitFor();
    await sample.getByRole("button", { name: /^Diagnosticar requisição/ }).click();
    await sample.getByRole("button", { name: /Explicar com IA/ }).click();
    await sample.getByRole("region", { name: "Análise da IA" }).waitFor();
    await shot(gallery, "gallery-diagnosis");
    await sample.getByRole("button", { name: "Voltar" }).click();
    await sample.getByRole("button", { name: /^Gerar testes da última resposta/ }).click();
    await sample.getByRole("button", { name: "Inserir em Scripts" }).waitFor();

    const noKey = gallery.locator("div").filter({ has: gallery.getByText("No key yet", { exact: true }) }).last();
    await noKey.getByRole("button", { name: /^Gerar testes da última resposta/ }).click();
    await noKey.getByText("Configure sua chave de IA para usar esta ação.").waitFor();
    await noKey.getByRole("group", { name: "Configurações da IA" }).waitFor();
    await shot(gallery, "gallery-tests");
    await gallery.getByRole("button", { name: "Explain error" }).click();
    await gallery.getByRole("region", { name: "AI insight" }).waitFor();
    await shot(gallery, "gallery");
    const overflowing = await gallery.evaluate(() =>
      [...document.querySelectorAll("section, pre, button, input, textarea")].filter((element) => element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX === "visible").length,
    );
    expect(overflowing).toBe(0);
    await gallery.close();
  });
});
