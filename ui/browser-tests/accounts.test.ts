import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { control, startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);
afterAll(() => env?.close());

describe.skipIf(env === null)("accounts in the browser against the real back end", () => {
  let context: BrowserContext;
  let page: Page;

  afterAll(async () => {
    await context?.close();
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

describe.skipIf(env === null)("the window's frame and the Google pop-up in the browser", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
  });

  beforeEach(async () => {
    await context?.close();
    await control(env!.standin, "reset");
  });

  async function pageAt(width: number): Promise<Page> {
    context = await env!.browser.newContext({ viewport: { width, height: 800 } });
    await dev.serve(context, env!.origin);
    const page = await context.newPage();
    page.setDefaultTimeout(10_000);
    return page;
  }

  async function signIn(page: Page, name: string) {
    await control(env!.standin, "users", { email: "ana@example.test", password: "pw-ana-123", name });
    await page.goto(env!.entry("/"));
    await page.getByLabel("Email").fill("ana@example.test");
    await page.getByLabel("Password").fill("pw-ana-123");
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByRole("navigation", { name: "Views" }).waitFor();
  }

  /** Each window button lies inside the viewport and is the element a click at its centre reaches. */
  async function windowButtonsReachable(page: Page, width: number) {
    for (const name of ["Minimize", "Maximize", "Close"]) {
      const button = page.getByRole("button", { name, exact: true });
      const box = (await button.boundingBox())!;
      expect(box.x, `${name} at ${width} px`).toBeGreaterThanOrEqual(0);
      expect(box.x + box.width, `${name} at ${width} px`).toBeLessThanOrEqual(width);
      const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("button")?.getAttribute("aria-label") ?? null, [box.x + box.width / 2, box.y + box.height / 2]);
      expect(hit, `${name} at ${width} px`).toBe(name);
    }
  }

  it.each([1024, 1280, 1366, 1600])("at %i px the title bar keeps the window buttons on screen and clickable with a user name", async (width) => {
    const page = await pageAt(width);
    await signIn(page, "Ana Beatriz Cavalcanti de Albuquerque");
    await page.getByRole("banner").getByText("My Workspace").waitFor();
    await windowButtonsReachable(page, width);
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/title-bar-${width}.png`, clip: { x: 0, y: 0, width, height: 48 } });
  });

  it("the members page draws the window buttons over a drag region", async () => {
    const page = await pageAt(1280);
    await signIn(page, "Ana");
    await page.goto(env!.entry("/settings/members"));
    await page.getByRole("heading", { name: "Workspace Members" }).waitFor();
    await windowButtonsReachable(page, 1280);
    const regions = await page.evaluate(() => {
      const region = (element: Element | null) => (element?.closest(".app-region-drag, .app-region-no-drag")?.classList.contains("app-region-drag") ? "drag" : "no-drag");
      return {
        background: region(document.elementFromPoint(4, window.innerHeight - 4)),
        heading: region(document.querySelector("h1")),
        buttons: region(document.querySelector('[aria-label="Close"]')),
      };
    });
    expect(regions).toEqual({ background: "drag", heading: "no-drag", buttons: "no-drag" });
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/members-page-frame.png` });
  });

  it.each([
    ["after success", false],
    ["after Cancel sign-in", true],
  ])("the Google pop-up closes %s", async (_, cancel) => {
    await control(env!.standin, "google", cancel ? { holdAuthorization: true } : { pendingPolls: 1 });
    const page = await pageAt(1280);
    await page.goto(env!.entry("/login"));
    const [popup] = await Promise.all([context.waitForEvent("page"), page.getByRole("button", { name: "Continue with Google" }).click()]);
    await popup.waitForURL(/\/google\/authorize\?session=/);
    if (cancel) {
      await page.getByText("QX-4821").waitFor();
      await page.getByRole("button", { name: "Cancel sign-in" }).click();
      await page.getByRole("button", { name: "Continue with Google" }).waitFor();
    } else {
      await page.getByRole("navigation", { name: "Views" }).waitFor();
    }
    await expect.poll(() => popup.isClosed(), { timeout: 5_000 }).toBe(true);
  });
});
