import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the gallery tests: ${started}`);

describe.skipIf(env === null)("the gallery of primitives in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  const problems: string[] = [];
  // Background commands that cannot work on this machine report to the developer console by
  // design (no update server, no PowerShell); they say nothing about the gallery.
  const EXPECTED_BACKGROUND_FAILURES = [/^Update check failed: /, /^Failed to read system proxy state: /];

  beforeAll(async () => {
    dev = await buildDevInterface();
    context = await env!.browser.newContext({ viewport: { width: 1280, height: 900 } });
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    page.on("console", (message) => {
      if (message.type() === "error" && !EXPECTED_BACKGROUND_FAILURES.some((known) => known.test(message.text()))) {
        problems.push(`console: ${message.text()}`);
      }
    });
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    await page.goto(env!.entry("/dev/gallery"));
    await page.getByRole("heading", { name: "Primitives" }).waitFor();
  });

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await env?.close();
  });

  const section = () => page.locator('[data-gallery-section="primitives"]');
  const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? "");

  it("renders without console errors or page errors", async () => {
    await page.waitForTimeout(300);
    expect(problems).toEqual([]);
    await page.setViewportSize({ width: 1280, height: 2400 });
    await section().screenshot({ path: "/tmp/gallery-primitives.png" });
    await page.setViewportSize({ width: 1280, height: 900 });
  });

  it("shows one section alone when asked, still without errors", async () => {
    // The other sections' window-wide keys (the traffic screen's) would take the keys below.
    await page.goto(env!.entry("/dev/gallery?section=primitives"));
    await page.getByRole("heading", { name: "Primitives" }).waitFor();
    expect(await page.locator("[data-gallery-section]").count()).toBe(1);
    expect(problems).toEqual([]);
  });

  it("tabs: arrow keys move the selected tab, skipping the disabled one and wrapping", async () => {
    const tabs = section().getByRole("tablist", { name: "Request parts" });
    const selected = () => tabs.locator('[role="tab"][aria-selected="true"]').textContent();
    await tabs.getByRole("tab", { name: /Params/ }).click();
    // Focus moves a moment after each key; the selection follows it.
    for (const [key, expected] of [
      ["ArrowRight", "Headers12"],
      ["ArrowRight", "Body"],
      ["ArrowRight", "Scripts"],
      ["ArrowRight", "Params3"],
      ["ArrowLeft", "Scripts"],
    ]) {
      await page.keyboard.press(key);
      await expect.poll(selected).toBe(expected);
    }
    await section().getByText("No scripts.").waitFor();
  });

  it("menu: Enter opens on the first item, arrows move, Enter chooses; Escape closes and focus returns to the trigger", async () => {
    const trigger = section().getByRole("button", { name: "Open menu" });
    await trigger.focus();
    await page.keyboard.press("Enter");
    const menu = page.getByRole("menu");
    await menu.waitFor();
    await expect.poll(focusedText).toContain("Rename");
    await page.keyboard.press("ArrowDown");
    await expect.poll(focusedText).toContain("Duplicate");
    await page.keyboard.press("Enter");
    await menu.waitFor({ state: "detached" });
    await expect.poll(() => section().getByTestId("menu-last").textContent()).toBe("Last chosen: Duplicate");
    await expect.poll(focusedText).toBe("Open menu");

    await page.keyboard.press("ArrowDown");
    await menu.waitFor();
    // The checked row says so; the disabled one is passed over.
    expect(await menu.getByRole("menuitemcheckbox", { name: "Wrap lines" }).getAttribute("aria-checked")).toBe("true");
    await page.keyboard.press("ArrowDown");
    await expect.poll(focusedText).toContain("Duplicate");
    await page.keyboard.press("ArrowDown");
    await expect.poll(focusedText).toContain("Wrap lines");
    await page.screenshot({ path: "/tmp/gallery-menu.png" });
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    await expect.poll(focusedText).toBe("Open menu");
  });

  it("context menu: a right click opens it despite the page's own menu being off; Escape closes it", async () => {
    await section().getByText("Right-click here").click({ button: "right" });
    const menu = page.getByRole("menu");
    await menu.waitFor();
    await page.keyboard.press("ArrowDown");
    await expect.poll(focusedText).toContain("Rename");
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
  });

  it("dialog: opens with focus inside, Tab stays inside, Escape closes and focus returns", async () => {
    const opener = section().getByRole("button", { name: "Open dialog" });
    await opener.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Rename request" });
    await dialog.waitFor();
    expect(await dialog.getAttribute("aria-describedby")).not.toBeNull();
    const focusInDialog = () => page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]')));
    await expect.poll(focusInDialog).toBe(true);
    // The first field, not the close button, has focus.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Name");
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press(i % 2 ? "Shift+Tab" : "Tab");
      await page.keyboard.press("Tab");
      await expect.poll(focusInDialog).toBe(true);
    }
    await page.screenshot({ path: "/tmp/gallery-dialog.png" });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(focusedText).toBe("Open dialog");
  });

  it("virtual list: draws only the rows in view of 10,000, and keys move and open the current row", async () => {
    const list = section().getByRole("listbox", { name: "Sample rows" });
    const drawn = await list.getByRole("option").count();
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(60);
    expect(await list.getByRole("option").first().getAttribute("aria-setsize")).toBe("10000");

    await list.focus();
    await page.keyboard.press("End");
    await list.locator('[aria-posinset="10000"]').waitFor();
    expect(await list.locator('[aria-selected="true"]').textContent()).toContain("GET /users/9999");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    await section().getByText("Opened: row 9998").waitFor();

    await section().getByRole("button", { name: "Scroll to row 5,000" }).click();
    await list.getByText("GET /users/5000", { exact: true }).waitFor();
  });

  it("split pane: a focused handle moves with the arrow keys", async () => {
    const handle = section().getByRole("separator", { name: "Resize the side bar" });
    const before = Number(await handle.getAttribute("aria-valuenow"));
    await handle.focus();
    await page.keyboard.press("ArrowRight");
    const after = Number(await handle.getAttribute("aria-valuenow"));
    expect(after).toBeGreaterThan(before);
    expect(problems).toEqual([]);
  });

  it("notices: the dropped-events bar shows the count, Dismiss hides it and later drops bring it back", async () => {
    await page.goto(env!.entry("/dev/gallery?section=notices"));
    const notices = page.locator('[data-gallery-section="notices"]');
    const bar = notices.getByRole("status");
    await bar.getByText("The page fell behind and 1,834 live events were dropped.").waitFor();
    await notices.screenshot({ path: "/tmp/gallery-notices.png" });
    await bar.getByRole("button", { name: "Dismiss" }).click();
    await bar.waitFor({ state: "detached" });
    await notices.getByRole("button", { name: "Drop 250 more" }).click();
    await bar.getByText("The page fell behind and 250 live events were dropped.").waitFor();
    expect(problems).toEqual([]);
  });
});
