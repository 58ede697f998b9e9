// The AI tab's local helpers in real Chromium, on the gallery's samples: the diagnosis after a
// 401 and the extraction of literal values, each fitting its editor frame.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useDevPage } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the request checks tests: ${started}`);

describe.skipIf(env === null)("the request editor's local helpers in Chromium", () => {
  let page: Page;
  const { pageErrors } = useDevPage(
    () => env!,
    "/dev/gallery?section=request-checks",
    async (opened) => {
      page = opened;
      await opened.getByRole("heading", { name: "Request checks" }).waitFor();
    },
    { width: 1400, height: 900 },
  );

  const sample = (id: string) => page.locator(`[data-sample="${id}"]`);

  it("lists the findings of a request after a 401, inside its frame", async () => {
    const many = sample("checks-many");
    await many.getByRole("tab", { name: /^AI/ }).click();
    const diagnose = many.getByRole("button", { name: /^Diagnosticar requisição/ });
    expect(await diagnose.textContent()).toContain("9 ponto(s) de atenção");
    await page.screenshot({ path: "/tmp/request-checks-home.png" });
    await diagnose.click();
    const titles = await many.getByRole("list", { name: "Diagnóstico" }).locator("li p:first-child").allTextContents();
    expect(titles).toEqual([
      "Variável não resolvida: {{query}}",
      "Path variable sem valor: postId, id",
      "Corpo definido em um GET",
      "Authorization duplicado",
      "Bearer sem token",
      "Credencial em conexão não criptografada",
      "Verificação de certificado desligada",
      "Header repetido: accept",
      "Não autenticado (401)",
    ]);
    const list = (await many.getByRole("list", { name: "Diagnóstico" }).boundingBox())!;
    const frame = (await many.boundingBox())!;
    expect(list.x + list.width).toBeLessThanOrEqual(frame.x + frame.width);
    await page.screenshot({ path: "/tmp/request-checks-diagnosis.png" });
  });

  it("extracts the literal values and rewrites the request", async () => {
    const literals = sample("checks-literals");
    await literals.getByRole("tab", { name: /^AI/ }).click();
    await literals.getByRole("button", { name: /^Extrair variáveis/ }).click();
    expect(await literals.getByText("já existe").count()).toBe(1);
    // A disabled global "Token" takes the name in any case.
    expect(await literals.getByLabel("Nome para Auth · Bearer token").inputValue()).toBe("token2");
    await page.screenshot({ path: "/tmp/request-checks-extract.png" });
    await literals.getByRole("button", { name: /^Aplicar \d+$/ }).click();
    expect(await literals.getByRole("status").textContent()).toMatch(/^\d+ variável\(is\) aplicada\(s\): \{\{host\}\}/);
    expect(await literals.getByLabel("Request URL").inputValue()).toBe("{{host}}/categories/{{categoryId}}/items/{{itemId}}?api_key={{apiKey2}}");
    await page.screenshot({ path: "/tmp/request-checks-applied.png" });
    expect(pageErrors).toEqual([]);
  });
});
