import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useDevPage } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the code snippet tests: ${started}`);

describe.skipIf(env === null)("the code snippet dialog in Chromium", () => {
  let page: Page;
  const { pageErrors } = useDevPage(
    () => env!,
    "/dev/gallery?section=codegen",
    async (opened) => {
      page = opened;
      await opened.getByRole("heading", { name: "Code snippets" }).waitFor();
    },
    { width: 1280, height: 900 },
  );
  const dialog = () => page.getByRole("dialog", { name: "Generate Code Snippet" });
  const snippet = () => dialog().getByLabel("Code snippet");
  const choose = async (label: string) => {
    await dialog().getByRole("combobox", { name: "Language" }).click();
    await page.getByRole("option", { name: label, exact: true }).click();
  };

  it("opens on cURL and fits its snippet in the dialog", async () => {
    await page.getByRole("button", { name: "JSON POST" }).click();
    expect(await snippet().textContent()).toMatch(/^curl -X POST 'http:\/\/127\.0\.0\.1:8080\/todos' \\\n {2}-L/);
    const box = (await dialog().boundingBox())!;
    const area = (await snippet().boundingBox())!;
    expect(area.height).toBeGreaterThanOrEqual(300);
    expect(area.x + area.width).toBeLessThanOrEqual(box.x + box.width);
    expect(box.width).toBe(700);
    // The background is dimmed and blurred.
    const overlay = await page.evaluate(() => {
      const dialogBox = document.querySelector('[role="dialog"]')!.getBoundingClientRect();
      const behind = document.elementsFromPoint(4, 4).find((element) => getComputedStyle(element).position === "fixed" && element.getBoundingClientRect().width >= dialogBox.width);
      const style = behind ? getComputedStyle(behind) : null;
      return { background: style?.backgroundColor, filter: style?.backdropFilter };
    });
    expect(overlay.background).toMatch(/^rgba\(0, 0, 0, 0\.\d+\)$/);
    expect(overlay.filter).toMatch(/^blur\(/);
    await page.screenshot({ path: "/tmp/codegen-curl.png" });
  });

  it("shows the chosen form's code, long lines wrapped inside the area", async () => {
    await choose("C# (HttpClient)");
    expect(await snippet().textContent()).toContain('new HttpMethod("POST")');
    const scroll = await snippet().evaluate((el) => [el.scrollWidth, el.clientWidth]);
    expect(scroll[0]).toBeLessThanOrEqual(scroll[1]);
    await page.screenshot({ path: "/tmp/codegen-csharp.png" });
    await dialog().getByRole("button", { name: "Done" }).click();
  });

  it("keeps the choice across samples and reports the raw HTTP form's parse error", async () => {
    await page.getByRole("button", { name: "Form with quotes" }).click();
    expect(await snippet().textContent()).toContain("System.Net.Http");
    await choose("Python (Requests)");
    expect(await snippet().textContent()).toContain("import httpx");
    await page.screenshot({ path: "/tmp/codegen-python.png" });
    await dialog().getByRole("button", { name: "Done" }).click();
    await page.getByRole("button", { name: "Placeholder URL" }).click();
    await choose("HTTP");
    expect(await snippet().textContent()).toMatch(/^Error generating snippet: .*Invalid URL/);
    expect(pageErrors).toEqual([]);
  });
});
