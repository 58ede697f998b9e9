import { afterEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment, type BrowserEnvironment } from "./environment";

const CLOSED = "The connection to Quorvelin was closed.";
const NO_TOKEN = "This page has no valid access token. Open the address Quorvelin printed.";

// Each test ends or refuses its own back end, so each starts its own environment.
async function start(): Promise<{ env: BrowserEnvironment; dev: DevBuild; context: BrowserContext; page: Page } | string> {
  const env = await startBrowserEnvironment();
  if (typeof env === "string") return env;
  const dev = await buildDevInterface();
  const context = await env.browser.newContext({ viewport: { width: 1100, height: 700 } });
  await dev.serve(context, env.origin);
  const page = await context.newPage();
  page.setDefaultTimeout(10_000);
  return { env, dev, context, page };
}

const probe = await startBrowserEnvironment();
const skipReason = typeof probe === "string" ? probe : null;
if (typeof probe !== "string") await probe.close();
if (skipReason) console.warn(`Skipping the connection tests: ${skipReason}`);

describe.skipIf(skipReason !== null)("the connection notice against the real back end", () => {
  let running: Exclude<Awaited<ReturnType<typeof start>>, string> | null = null;
  const notice = () => running!.page.locator("[data-connection]");

  afterEach(async () => {
    await running?.context.close();
    running?.dev.remove();
    await running?.env.close();
    running = null;
  });

  async function open(): Promise<Page> {
    const started = await start();
    if (typeof started === "string") throw new Error(started);
    running = started;
    return started.page;
  }

  it("a page whose token the back end refuses says it has no valid token, and offers no reload", async () => {
    const page = await open();
    await page.goto(`${running!.env.origin}login#token=${"0".repeat(64)}`);
    await notice().getByText(NO_TOKEN).waitFor();
    expect(await notice().getAttribute("data-connection")).toBe("refused");
    expect(await notice().getByText(/nothing can be sent/).isVisible()).toBe(true);
    expect(await notice().getByRole("button", { name: "Reload" }).count()).toBe(0);
    expect(new URL(page.url()).hash).toBe("");
    await page.screenshot({ path: "/tmp/connection-refused.png" });
  });

  it("a connected page says so at once when the back end ends, and Reload loads the page again", async () => {
    const page = await open();
    await page.goto(running!.env.entry("/login"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    // The version comes over the bridge: the page is connected.
    await page.getByText("v1.4.4").waitFor();
    expect(await notice().count()).toBe(0);

    await running!.env.stopBackEnd();
    await notice().getByText(CLOSED).waitFor();
    expect(await notice().getAttribute("data-connection")).toBe("closed");
    const noticeBox = await notice().boundingBox();
    expect(noticeBox).toMatchObject({ x: 0, y: 0, width: 1100 });
    await page.screenshot({ path: "/tmp/connection-closed.png" });

    await page.evaluate(() => ((window as any).beforeReload = true));
    await Promise.all([page.waitForEvent("load"), notice().getByRole("button", { name: "Reload" }).click()]);
    expect(await page.evaluate(() => (window as any).beforeReload)).toBeUndefined();
    // Reloaded with the back end still gone: the notice is back.
    await notice().getByText(CLOSED).waitFor();
  });
});
