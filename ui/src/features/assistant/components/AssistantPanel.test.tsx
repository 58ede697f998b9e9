// @vitest-environment jsdom
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { responseRecord } from "@/features/response-viewer/testing";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { startProviderStandin } from "../testing";
import { AssistantPanel } from "./AssistantPanel";

const standin = await startProviderStandin();
afterAll(standin.close);
beforeEach(standin.reset);
afterEach(cleanup);

function setup(start: Partial<HttpRequest> = {}, withResponse = true, stores = standin.assistant()) {
  const requests: HttpRequest[] = [];
  let shownScripts = 0;
  function Host() {
    const [request, setRequest] = useState<HttpRequest>({ ...newRequestTemplate(), ...start });
    return (
      <TooltipProvider>
        <AssistantPanel
          request={request}
          response={withResponse ? responseRecord({ status: 200, rawBody: '{"id":1}' }) : null}
          variables={{}}
          reservedNames={[]}
          onRequestChange={(next) => {
            requests.push(next);
            setRequest(next);
          }}
          onCreateVariable={() => undefined}
          onShowPostScript={() => (shownScripts += 1)}
          stores={stores}
        />
      </TooltipProvider>
    );
  }
  render(<Host />);
  return { ...stores, requests, shownScripts: () => shownScripts, user: userEvent.setup() };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("the assistant panel", () => {
  it("with OpenRouter and no key, Listar still loads the list while generating tests asks for a key", async () => {
    const { user } = setup();
    await user.click(button("Configurar chave"));
    await user.click(screen.getByRole("radio", { name: /^OpenRouter/ }));
    await user.click(button(/Listar/));
    await screen.findByText("2 disponíveis", { exact: false });
    await user.click(button(/^Gerar testes da última resposta/));
    await screen.findByText("Configure sua chave de IA para usar esta ação.");
    expect(screen.getByRole("group", { name: "Configurações da IA" })).toBeTruthy();
    expect(standin.received.map((call) => call.url)).toEqual(["/api/v1/models"]);
  });

  it("saving the default model leaves no entry; a saved key names the provider on the key button", async () => {
    const { user, storage, secrets } = setup();
    await user.click(button("Configurar chave"));
    await user.type(screen.getByLabelText(/^API key/), "  AIza-1  ");
    await user.type(screen.getByRole("combobox", { name: "Modelo" }), "gemini-3-flash-preview");
    await user.click(button("Salvar"));
    await screen.findByRole("button", { name: "Gemini" });
    expect(secrets.items.get("quorvelin_ai_key_gemini")).toBe("AIza-1");
    expect(storage.items.has("quorvelin_ai_model_gemini")).toBe(false);
    expect((screen.getByRole("combobox", { name: "Modelo" }) as HTMLInputElement).value).toBe("");
    expect(screen.getByRole("button", { name: /Salvo/ })).toBeTruthy();
  });

  it("a key protected storage refuses is reported and kept nowhere else", async () => {
    const stores = standin.assistant();
    stores.secrets.failWrites = true;
    const { user } = setup({}, true, stores);
    await user.click(button("Configurar chave"));
    await user.type(screen.getByLabelText(/^API key/), "AIza-1");
    await user.click(button("Salvar"));
    expect((await screen.findByRole("alert")).textContent).toBe("Secret Service is not available");
    expect(stores.storage.items.size).toBe(0);
    expect(localStorage.length).toBe(0);
    expect(screen.getByRole("button", { name: "Configurar chave" })).toBeTruthy();
  });

  it("a key typed while the stored one is still being read is kept and saved", async () => {
    const stores = standin.assistant();
    await stores.secrets.set("quorvelin_ai_key_deepseek", "sk-stored");
    let release = () => undefined as void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const get = stores.secrets.get;
    stores.secrets.get = async (key) => {
      await gate;
      return get(key);
    };
    const { user } = setup({}, true, stores);
    await user.click(button("Configurar chave"));
    await user.click(screen.getByRole("radio", { name: /^DeepSeek/ }));
    await user.type(screen.getByLabelText(/^API key/), "sk-typed");
    release();
    await screen.findByRole("radio", { name: /^Gemini/ });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect((screen.getByLabelText(/^API key/) as HTMLInputElement).value).toBe("sk-typed");
    await user.click(button("Salvar"));
    await screen.findByRole("button", { name: "DeepSeek" });
    expect(stores.secrets.items.get("quorvelin_ai_key_deepseek")).toBe("sk-typed");
  });

  it.each([
    ["no script yet", "", "Inserir em Scripts", "pm.test('ok', () => {});"],
    ["a script to replace", "  old();  ", "Substituir script", "pm.test('ok', () => {});"],
    ["a script to extend", "  old();  ", "Anexar ao existente", "old();\n\npm.test('ok', () => {});"],
  ])("generated tests with %s: %s", async (_case, existing, action, result) => {
    const { user, secrets, requests, shownScripts } = setup({ postRequestScript: existing });
    await secrets.set("quorvelin_ai_key_gemini", "AIza-1");
    await user.click(button(/^Gerar testes da última resposta/));
    expect((await screen.findByRole("region", { name: "Post-response" })).textContent).toContain("pm.test('ok', () => {});");
    expect(screen.queryByRole("button", { name: "Anexar ao existente" }) !== null).toBe(existing.trim() !== "");
    await user.click(button(action));
    expect(requests.at(-1)!.postRequestScript).toBe(result);
    expect(shownScripts()).toBe(1);
  });

  it("Enter asks the trimmed question and keeps it; Shift+Enter only breaks the line; a failure shows its text", async () => {
    const { user, storage, secrets } = setup();
    storage.setItem("quorvelin_ai_provider", "deepseek");
    await secrets.set("quorvelin_ai_key_deepseek", "sk-1");
    const box = screen.getByRole("textbox", { name: "Pergunta" });
    await user.type(box, "  por que 401?{Shift>}{Enter}{/Shift}");
    expect(standin.received).toEqual([]);
    await user.type(box, "{Enter}");
    expect((await screen.findByRole("region", { name: "Resposta" })).textContent).toContain("resposta");
    expect((box as HTMLTextAreaElement).value).toBe("  por que 401?\n");
    expect(JSON.parse(standin.received[0].body).messages[1].content).toMatch(/\n\nQuestion: por que 401\?$/);

    standin.answerNext({ status: 429, body: { error: { message: "slow down" } } });
    await user.type(box, "{Enter}");
    await screen.findByText("DeepSeek (429): slow down");
    expect(screen.queryByRole("region", { name: "Resposta" })).toBeNull();
  });

  it("the diagnosis sends the findings' titles and shows the analysis in place of the button", async () => {
    const { user, secrets } = setup({}, false);
    await secrets.set("quorvelin_ai_key_gemini", "AIza-1");
    standin.answerNext({ status: 200, body: { candidates: [{ content: { parts: [{ text: "- mova o corpo" }] } }] } });
    await user.click(button(/^Diagnosticar requisição/));
    await user.click(button(/Explicar com IA/));
    expect((await screen.findByRole("region", { name: "Análise da IA" })).textContent).toContain("- mova o corpo");
    expect(screen.queryByRole("button", { name: /Explicar com IA/ })).toBeNull();
    const userText = JSON.parse(standin.received[0].body).contents[0].parts[0].text as string;
    expect(userText.startsWith("Static checks already shown to the user:\n- Corpo definido em um GET\n\n")).toBe(true);
  });
});
