// @vitest-environment jsdom
// The local helpers (variable extraction, diagnosis) as the assistant panel shows them.
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { startProviderStandin } from "../testing";
import { AssistantPanel } from "./AssistantPanel";

const standin = await startProviderStandin();
afterAll(standin.close);
afterEach(cleanup);

function setup(start: Partial<HttpRequest>, variables: Record<string, string> = {}) {
  const created: [string, string][] = [];
  const requests: HttpRequest[] = [];
  const stores = standin.assistant();
  function Host() {
    const [request, setRequest] = useState<HttpRequest>({ ...newRequestTemplate(), bodyType: "none", bodyContent: "", headers: [], ...start });
    return (
      <TooltipProvider>
        <AssistantPanel
          request={request}
          response={null}
          variables={variables}
          reservedNames={[]}
          onRequestChange={(next) => {
            requests.push(next);
            setRequest(next);
          }}
          onCreateVariable={(name, value) => created.push([name, value])}
          onShowPostScript={() => undefined}
          stores={stores}
        />
      </TooltipProvider>
    );
  }
  render(<Host />);
  return { created, requests, user: userEvent.setup() };
}

const card = (title: string) => screen.getByRole("button", { name: new RegExp(`^${title}`) });
const nameField = (location: string) => screen.getByLabelText(`Nome para ${location}`) as HTMLInputElement;

describe("extraction view", () => {
  it("applies only the ticked candidates under their edited names and then offers nothing more", async () => {
    const { created, requests, user } = setup({
      url: "https://api.test/users/42",
      auth: { type: "bearer", bearerToken: "abcdefghijklmnopqrst" },
    });
    expect(card("Extrair variáveis").textContent).toContain("3 valor(es) encontrados");
    await user.click(card("Extrair variáveis"));

    expect(screen.getByText("abcd••••••••st")).toBeTruthy();
    expect(screen.getByText("segredo")).toBeTruthy();
    await user.click(screen.getByRole("checkbox", { name: "Extrair URL · /42" }));
    await user.clear(nameField("Auth · Bearer token"));
    await user.type(nameField("Auth · Bearer token"), "  apiToken ");
    await user.click(screen.getByRole("button", { name: "Aplicar 2" }));

    expect(created).toEqual([
      ["baseUrl", "https://api.test"],
      ["apiToken", "abcdefghijklmnopqrst"],
    ]);
    expect(requests.at(-1)).toMatchObject({ url: "{{baseUrl}}/users/42", auth: { bearerToken: "{{apiToken}}" } });
    expect(screen.getByRole("status").textContent).toBe(
      "2 variável(is) aplicada(s): {{baseUrl}}, {{apiToken}}. As novas foram criadas no escopo global — ajuste os valores em Variables quando precisar.",
    );
    await user.click(screen.getAllByRole("button", { name: "Voltar" }).at(-1)!);
    expect(card("Extrair variáveis").textContent).toContain("1 valor(es) encontrados");
  });

  it("falls back to the suggestion when a name is emptied and creates nothing for an existing variable", async () => {
    const { created, requests, user } = setup({ url: "https://api.test/users/42" }, { host: "https://api.test" });
    await user.click(card("Extrair variáveis"));
    expect(screen.getByText("já existe")).toBeTruthy();
    await user.clear(nameField("URL · /42"));
    await user.click(screen.getByRole("button", { name: "Aplicar 2" }));
    expect(requests.at(-1)!.url).toBe("{{host}}/users/{{userId}}");
    expect(created).toEqual([["userId", "42"]]);
  });

  it("disables Aplicar with nothing ticked and starts afresh on each opening", async () => {
    const { user } = setup({ url: "https://api.test/users/42" });
    await user.click(card("Extrair variáveis"));
    for (const box of screen.getAllByRole("checkbox")) await user.click(box);
    expect((screen.getByRole("button", { name: "Aplicar 0" }) as HTMLButtonElement).disabled).toBe(true);
    await user.click(screen.getByRole("button", { name: "Cancelar" }));
    await user.click(card("Extrair variáveis"));
    expect(screen.getByRole("button", { name: "Aplicar 2" })).toBeTruthy();
    expect(screen.getByText("Não envia nada para a IA")).toBeTruthy();
  });

  it("cannot be opened when nothing is found", () => {
    setup({ url: "{{base}}/users" });
    expect((card("Extrair variáveis") as HTMLButtonElement).disabled).toBe(true);
    expect(card("Extrair variáveis").textContent).toContain("Nada para extrair nesta requisição");
  });
});

describe("diagnosis view", () => {
  it("counts the findings on its card and lists them with their severities", async () => {
    const { user } = setup({ url: "localhost:3000", verifySSL: false });
    expect(card("Diagnosticar requisição").textContent).toContain("2 ponto(s) de atenção");
    await user.click(card("Diagnosticar requisição"));
    const items = within(screen.getByRole("list", { name: "Diagnóstico" })).getAllByRole("listitem");
    expect(items.map((item) => [item.dataset.severity, item.querySelector("p")!.textContent])).toEqual([
      ["warning", "URL sem protocolo"],
      ["info", "Verificação de certificado desligada"],
    ]);
  });

  it("says so when nothing is found", async () => {
    const { user } = setup({ url: "https://api.test" });
    expect(card("Diagnosticar requisição").textContent).toContain("Nenhum problema detectado");
    await user.click(card("Diagnosticar requisição"));
    expect(screen.getByText("As checagens locais não encontraram problemas nesta requisição.")).toBeTruthy();
  });
});
