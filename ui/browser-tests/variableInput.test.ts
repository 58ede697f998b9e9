// The variable field and the key-value table in real Chromium, on the gallery's samples, by
// keyboard: the list under a value field, choosing and creating variables, and secret values.
import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SECRET = "tok_live_4f9a2c";

describe.skipIf(env === null)("the variable field and key-value table in Chromium", () => {
  let page: Page;
  const pages = useDevPages(() => env!, "/dev/gallery", async (opened) => {
    page = opened;
    await opened.locator(`[data-sample="Lone variable field (request URL)"]`).getByRole("combobox").waitFor();
  });

  const sample = (label: string): Locator => page.locator(`[data-sample="${label}"]`);
  const rowOf = (label: string, index: number) => sample(label).getByRole("row").nth(index + 1);
  const listbox = () => page.locator("[data-variable-list]").getByRole("listbox");
  const optionNames = () => listbox().getByRole("option").evaluateAll((items) => items.map((item) => item.textContent));
  const caret = (field: Locator) => field.evaluate((input: HTMLInputElement) => [input.selectionStart, input.value.length]);

  it("lists the variables under a header value; ArrowDown and Enter insert one with the caret after it", async () => {
    const value = rowOf("Headers with variables and auto-generated rows", 0).getByPlaceholder("Value");
    await value.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("; {{");
    await listbox().waitFor();
    expect(await optionNames()).toEqual([
      "baseUrlGlobalhttps://api.example.test/v1",
      "userAgentGlobalempty string",
      "userIdEnvironment42",
      "apiTokenEnvironment••••••••",
      "page.sizeFolder20",
    ]);
    expect(await value.getAttribute("aria-expanded")).toBe("true");

    // The list sits under the field, at least 250 px wide, drawn outside the table.
    const [field, list] = [await value.boundingBox(), await page.locator("[data-variable-list]").boundingBox()];
    expect(list!.width).toBeGreaterThanOrEqual(250);
    expect(list!.y).toBeGreaterThanOrEqual(field!.y + field!.height);
    await page.screenshot({ path: "/tmp/variable-list.png" });

    await page.keyboard.press("ArrowDown");
    const active = await value.getAttribute("aria-activedescendant");
    expect(await page.locator(`[id="${active}"]`).textContent()).toMatch(/^userAgent/);
    await page.keyboard.press("Enter");
    expect(await value.inputValue()).toBe("application/json; {{userAgent}}");
    expect(await caret(value)).toEqual([31, 31]);
    expect(await listbox().count()).toBe(0);
    await page.keyboard.type("!");
    expect(await value.inputValue()).toBe("application/json; {{userAgent}}!");
    expect(pages.pageErrors).toEqual([]);
  });

  it("narrows as letters are typed and closes on a dot", async () => {
    const url = sample("Lone variable field (request URL)").getByRole("combobox");
    await url.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("?size={{PAGE");
    await expect.poll(optionNames).toEqual(["page.sizeFolder20", "Create global variable 'PAGE'"]);
    await page.keyboard.type(".");
    await expect.poll(() => listbox().count()).toBe(0);
  });

  it("opens above a field near the bottom of the window, and follows it when the page scrolls", async () => {
    const url = sample("Lone variable field (request URL)").getByRole("combobox");
    await url.evaluate((input) => input.scrollIntoView({ block: "end" }));
    await url.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("{{");
    await listbox().waitFor();
    const popover = page.locator("[data-variable-list]");
    const [field, above] = [await url.boundingBox(), await popover.boundingBox()];
    expect(above!.y + above!.height).toBeLessThanOrEqual(field!.y);
    await page.screenshot({ path: "/tmp/variable-list-above.png" });

    await page.locator("main").evaluate((main) => (main.scrollTop -= 300));
    await expect.poll(async () => (await popover.boundingBox())!.y).toBeGreaterThan(above!.y);
  });

  it("the create row calls back, the new global appears, and the reference is inserted", async () => {
    const url = sample("Lone variable field (request URL)").getByRole("combobox");
    await url.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("?q={{brandNew");
    await expect.poll(optionNames).toEqual(["Create global variable 'brandNew'"]);
    await page.keyboard.press("Tab");
    expect(await url.inputValue()).toBe("{{baseUrl}}/users/:userId?q={{brandNew}}");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Request URL");
    expect(await page.locator('[data-readout="last-call"]').innerText()).toBe('Last callback: onVariableCreate("folder-1", "brandNew")');
    const globals = sample("Global variables").getByPlaceholder("Key");
    expect(await globals.evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value))).toEqual(["baseUrl", "userAgent", "brandNew"]);
  });

  it("edits a value in place and the list shows the new value", async () => {
    const url = sample("Lone variable field (request URL)").getByRole("combobox");
    await url.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("/{{user");
    await page.getByRole("option", { name: /^userId/ }).hover();
    await page.getByRole("button", { name: "Edit value" }).click();
    const editor = page.getByRole("textbox", { name: "Value of userId" });
    expect(await editor.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("77");
    await page.keyboard.press("Enter");
    expect(await page.locator('[data-readout="last-call"]').innerText()).toBe('Last callback: onVariableChange("env-1", "e-1", "77")');
    expect(await page.getByRole("option", { name: /^userId/ }).textContent()).toBe("userIdEnvironment77");
    expect(await url.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.screenshot({ path: "/tmp/variable-edit.png" });
  });

  it("keeps secrets masked until revealed, by keyboard, and never writes them to the console", async () => {
    const table = "Environment variables with secrets (no variable list)";
    const secretRow = rowOf(table, 1);
    expect(await secretRow.getByText("••••••••••••").count()).toBe(1);
    expect(await page.locator("body").innerText()).not.toContain(SECRET);

    await rowOf(table, 0).getByPlaceholder("Value").focus();
    await page.keyboard.press("Tab"); // the row's lock button
    await page.keyboard.press("Tab"); // its delete button
    await page.keyboard.press("Tab"); // the next row's switch
    await page.keyboard.press("Tab"); // its key
    await page.keyboard.press("Tab"); // its reveal button
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Reveal value");
    await page.keyboard.press("Enter");
    expect(await secretRow.getByPlaceholder("Value").inputValue()).toBe(SECRET);
    await page.screenshot({ path: "/tmp/secret-revealed.png" });
    await secretRow.getByRole("button", { name: "Hide value" }).focus();
    await page.keyboard.press("Enter");
    expect(await secretRow.getByPlaceholder("Value").count()).toBe(0);

    // In a variable list the secret stays masked until its own reveal button is pressed.
    const url = sample("Lone variable field (request URL)").getByRole("combobox");
    await url.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("{{api");
    expect(await page.getByRole("option", { name: /^apiToken/ }).textContent()).toBe("apiTokenEnvironment••••••••");
    await listbox().getByRole("button", { name: "Reveal value" }).click();
    expect(await page.getByRole("option", { name: /^apiToken/ }).textContent()).toBe(`apiTokenEnvironment${SECRET}`);
    expect(pages.consoleLines.filter((line) => line.includes(SECRET))).toEqual([]);
  });

  it("a form row switched from File to Text gets an empty value field; a disabled file row's picker is off", async () => {
    const table = "Form data with file rows";
    expect(await rowOf(table, 2).getByRole("button", { name: "Select" }).isDisabled()).toBe(true);
    await rowOf(table, 1).getByRole("combobox", { name: "Row type" }).focus();
    await page.keyboard.press("Enter");
    const text = page.getByRole("option", { name: "Text" });
    await text.waitFor();
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => text.evaluate((option) => option === document.activeElement)).toBe(true);
    await page.keyboard.press("Enter");
    expect(await rowOf(table, 1).getByPlaceholder("Value").inputValue()).toBe("");
  });

  it("unfolds the auto-generated headers and types into a long table", async () => {
    const headers = sample("Headers with variables and auto-generated rows");
    await headers.getByRole("button", { name: /^Auto-generated headers \(\d+\)$/ }).click();
    expect(await headers.getByRole("table", { name: "Auto-generated headers" }).getByRole("row").first().innerText()).toContain("User-Agent");

    const long = sample("Long table (2000 rows)");
    await long.getByRole("button", { name: "Show 2000 rows" }).click();
    const scroller = long.locator("[data-long-table]");
    await scroller.locator('[data-index="0"]').waitFor();
    // Only the rows near the view are drawn.
    expect(await long.getByRole("row").count()).toBeLessThan(80);
    await scroller.evaluate((element) => (element.scrollTop = 1499 * 33));
    const row = scroller.locator('[data-index="1499"]');
    const value = row.getByPlaceholder("Value");
    await value.focus();
    await page.keyboard.press("End");
    await page.keyboard.type(" edited");
    expect(await value.inputValue()).toBe("value 1499 edited");

    // The row with the focus stays drawn when the panel scrolls away from it.
    await scroller.evaluate((element) => (element.scrollTop = 0));
    await scroller.locator('[data-index="0"]').waitFor();
    expect(await value.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.type("!");
    expect(await value.inputValue()).toBe("value 1499 edited!");

    await scroller.evaluate((element) => (element.scrollTop = element.scrollHeight));
    expect(await scroller.locator('[data-index="1999"]').getByPlaceholder("Key").inputValue()).toBe("param1999");
    await page.screenshot({ path: "/tmp/variable-input-gallery.png", fullPage: true });
    expect(pages.pageErrors).toEqual([]);
  });
});
