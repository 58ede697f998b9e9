import { afterAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { control, startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

describe.skipIf(env === null)("accounts in the browser against the real back end", () => {
  let context: BrowserContext;
  let page: Page;

  afterAll(async () => {
    await context?.close();
    await env?.close();
  });

  beforeEach(async () => {
    await context?.close();
    await control(env!.standin, "reset");
    context = await env!.browser.newContext();
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
  });

  const storedUser = () => page.evaluate(() => window.localStorage.getItem("quorvelin_auth_user"));
  const pathname = () => new URL(page.url()).pathname;

  it("a guest reaches the workbench frame, and a reload keeps the guest signed in", async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByText("v1.4.4").waitFor();
    expect(pathname()).toBe("/");
    expect(new URL(page.url()).hash).toBe("");
    expect(await page.evaluate(() => window.sessionStorage.getItem("quorvelin_ipc_token"))).toMatch(/^[0-9a-f]{64}$/);
    expect(JSON.parse((await storedUser())!)).toEqual({ id: "guest", name: "Guest", email: "", isGuest: true });

    await page.reload();
    await page.getByText("v1.4.4").waitFor();
    expect(pathname()).toBe("/");
  });

  it("password sign-in returns to the guarded page and keeps no token in local storage", async () => {
    await control(env!.standin, "users", { email: "ana@example.test", password: "correct horse", name: "Ana" });
    await page.goto(env!.entry("/settings"));
    await page.getByRole("heading", { name: "Welcome" }).waitFor();
    expect(pathname()).toBe("/login");
    const menuShown = await page.getByLabel("Email").evaluate((input) => {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      input.dispatchEvent(event);
      return !event.defaultPrevented;
    });
    expect(menuShown).toBe(false);

    await page.getByLabel("Email").fill("ana@example.test");
    await page.getByLabel("Password").fill("wrong");
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByRole("alert").filter({ hasText: "Invalid email or password" }).waitFor();

    await page.getByLabel("Password").fill("correct horse");
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByRole("heading", { name: "Edit Profile" }).waitFor();
    expect(pathname()).toBe("/settings");
    const stored = JSON.parse((await storedUser())!);
    expect(stored).toEqual({ id: 1, email: "ana@example.test", name: "Ana" });
  });

  it("a 401 from the cloud service sends the user back to the sign-in page", async () => {
    await control(env!.standin, "users", { email: "ana@example.test", password: "pw-123456", name: "Ana" });
    await page.goto(env!.entry("/"));
    await page.getByLabel("Email").fill("ana@example.test");
    await page.getByLabel("Password").fill("pw-123456");
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByText("v1.4.4").waitFor();

    await control(env!.standin, "revoke-tokens");
    await page.reload();
    await page.getByRole("heading", { name: "Welcome" }).waitFor();
    expect(pathname()).toBe("/login");
    expect(await storedUser()).toBeNull();
  });

  it("an unknown path shows the not-found page without a sign-in", async () => {
    await page.goto(env!.entry("/no/such/page"));
    await page.getByRole("heading", { name: "Page not found" }).waitFor();
    expect(pathname()).toBe("/no/such/page");
  });
});
