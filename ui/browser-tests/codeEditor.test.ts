// The code editor in real Chromium, on the gallery's samples: completion of "{{", the marks it
// leaves, the create candidate, Tab, the variable tooltip and the JSON panel's status bar.
import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

describe.skipIf(env === null)("the code editor in Chromium", () => {
  let page: Page;
  const pages = useDevPages(() => env!, "/dev/gallery", async (opened) => {
    page = opened;
    await opened.locator(`[data-sample="JSON with variables"]`).locator(".cm-content").waitFor();
  });

  const sample = (label: string): Locator => page.locator(`[data-sample="${label}"]`);
  const jsonEditor = () => sample("JSON with variables");
  const options = () => page.locator(".cm-tooltip-autocomplete li");
  /** Each listed option as "label detail". */
  const optionTexts = () =>
    options().evaluateAll((items) =>
      items.map((item) => [".cm-completionLabel", ".cm-completionDetail"].map((part) => item.querySelector(part)?.textContent ?? "").join(" ").trim()),
    );

  /** The editor ignores Enter for a moment after the list (re)appears, so a hasty key is not taken. */
  async function choose() {
    await page.waitForTimeout(150);
    await page.keyboard.press("Enter");
  }
  /** The text of a reference's mark, which a highlighted bracket beside the cursor may split. */
  const markText = (line: Locator, selector: string) => line.locator(selector).evaluateAll((pieces) => pieces.map((piece) => piece.textContent).join(""));

  /** Puts the cursor at the end of the JSON sample's last line but one and opens a new line. */
  async function newLineInJson() {
    await jsonEditor().locator(".cm-line", { hasText: '"note": null' }).click();
    await page.keyboard.press("End");
    await page.keyboard.type(",");
    await page.keyboard.press("Enter");
  }

  it("shows resolved, unknown and secret references with their classes", async () => {
    const marks = jsonEditor().locator(".cm-template-var, .cm-template-var-unknown");
    const seen = await marks.evaluateAll((nodes) => nodes.map((node) => `${node.textContent} ${node.className}`));
    expect(seen).toEqual([
      "{{userId}} cm-template-var",
      "{{apiToken}} cm-template-var cm-template-var-secret",
      "{{baseUrl}} cm-template-var",
      "{{notDefined}} cm-template-var-unknown",
    ]);
    expect(pages.pageErrors).toEqual([]);
    await page.screenshot({ path: "/tmp/code-editor-gallery.png", fullPage: true });
  });

  it('"{{" lists the variables; choosing one writes the reference and marks it', async () => {
    await newLineInJson();
    await page.keyboard.type('"picked": "{{');
    await options().first().waitFor();
    // The create candidate needs a typed name, so only the variables are listed.
    expect(await optionTexts()).toEqual([
      "apiToken ••••••••",
      "baseUrl https://api.example.test",
      "page.size empty string",
      "userId 42",
    ]);
    await page.screenshot({ path: "/tmp/code-editor-completion.png" });
    await page.keyboard.type("user");
    await expect.poll(optionTexts).toEqual(["userId 42", 'Create global variable "user" new']);
    await choose();

    const line = jsonEditor().locator(".cm-activeLine");
    expect(await line.innerText()).toBe('  "picked": "{{userId}}"');
    expect(await markText(line, ".cm-template-var")).toBe("{{userId}}");
    await page.keyboard.type("!");
    expect(await line.innerText()).toBe('  "picked": "{{userId}}!"');
  });

  it("marks a typed unknown name, and the create candidate comes last and creates it", async () => {
    await newLineInJson();
    await page.keyboard.type('"other": "{{page');
    await expect.poll(optionTexts).toEqual(["page.size empty string", 'Create global variable "page" new']);
    await page.keyboard.type("X");
    await expect.poll(optionTexts).toEqual(['Create global variable "pageX" new']);
    await page.keyboard.type("}}");
    await page.keyboard.press("Escape");
    const line = jsonEditor().locator(".cm-activeLine");
    expect(await markText(line, ".cm-template-var-unknown")).toBe("{{pageX}}");

    // Completing inside the reference that already has its closing braces leaves one pair.
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("Y");
    await expect.poll(optionTexts).toEqual(['Create global variable "pageY" new']);
    await choose();
    expect(await line.innerText()).toBe('  "other": "{{pageY}}"');
    expect(await page.getByTestId("code-editor-readout").innerText()).toContain("created folder-1:pageY");
    await page.keyboard.type("!");
    expect(await line.innerText()).toBe('  "other": "{{pageY}}!"');
  });

  it("Tab indents the line and keeps the focus in the editor; Shift-Tab takes it back", async () => {
    const script = sample("Pre-request script");
    const line = script.locator(".cm-line", { hasText: "pm.environment.set" });
    await line.click();
    await page.keyboard.press("Tab");
    expect(await line.innerText()).toBe('  pm.environment.set("started", true);');
    expect(await page.evaluate(() => document.activeElement?.closest("[data-sample]")?.getAttribute("data-sample"))).toBe("Pre-request script");
    await page.keyboard.press("Shift+Tab");
    expect(await line.innerText()).toBe('pm.environment.set("started", true);');
  });

  it("offers the pm completions in the script editor", async () => {
    const script = sample("Pre-request script");
    await script.locator(".cm-line").last().click();
    await page.keyboard.type("pm.envi");
    await expect.poll(optionTexts).toEqual(["environment scope"]);
    await choose();
    await page.keyboard.type(".");
    await expect.poll(optionTexts).toEqual(["get (key)", "has (key)", "set (key, value)", "unset (key)"]);
    expect(await page.locator(".cm-tooltip-autocomplete .cm-completionIcon").count()).toBe(0);
  });

  it("hovering a secret reference masks its value until it is revealed", async () => {
    await jsonEditor().locator(".cm-template-var-secret").hover();
    const tooltip = page.locator(".cm-variable-tooltip");
    await tooltip.waitFor();
    expect(await tooltip.innerText()).not.toContain("tok_live_4f9a");
    expect(await tooltip.locator(".cm-variable-tooltip-name").innerText()).toBe("apiToken");
    expect(await tooltip.locator(".cm-variable-tooltip-source").innerText()).toMatch(/^environment$/i);
    expect(await tooltip.locator(".cm-variable-tooltip-value").innerText()).toBe("••••••••");
    await tooltip.getByRole("button", { name: "Reveal" }).click();
    expect(await tooltip.locator(".cm-variable-tooltip-value").innerText()).toBe("tok_live_4f9a");
    await page.screenshot({ path: "/tmp/code-editor-tooltip.png" });
    await tooltip.getByRole("button", { name: "Hide" }).click();
    expect(await tooltip.locator(".cm-variable-tooltip-value").innerText()).toBe("••••••••");
  });

  it("the JSON panel reports validity and the cursor, and Beautify rewrites the text", async () => {
    const invalid = sample("JSON Body, invalid");
    expect(await invalid.getByRole("status").innerText()).not.toContain("Valid JSON");
    const valid = sample("JSON Body, valid");
    await valid.locator(".cm-line").first().click();
    await page.keyboard.press("End");
    await expect.poll(() => valid.getByRole("status").innerText()).toMatch(/Valid JSON\s+Ln 1, Col 43$/);
    await valid.getByRole("button", { name: "Beautify" }).click();
    expect(await valid.locator(".cm-line").allInnerTexts()).toEqual(["{", '  "name": "{{userId}}",', '  "tags": [', '    "a",', '    "b"', "  ]", "}"]);
    await page.screenshot({ path: "/tmp/code-editor-json-panel.png" });
  });
});
