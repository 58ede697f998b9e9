// A page of the development interface per test, or one for the whole file, with what it logged
// (used inside a describe).
import { afterAll, beforeAll, beforeEach } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import type { BrowserEnvironment } from "./environment";

export interface DevPages {
  readonly page: Page;
  readonly context: BrowserContext;
  /** Every console line of the page since the test began (since the file began, with one page). */
  readonly consoleLines: string[];
  /** Exceptions the page did not catch. */
  readonly pageErrors: string[];
}

/** The page's size, and what its context allows. */
interface PageOptions {
  width: number;
  height: number;
  acceptDownloads?: boolean;
  /** Granted to the back end's origin (the clipboard, say). */
  permissions?: string[];
  /** The page's default wait, 10 s unless given. */
  timeout?: number;
}

const DEFAULT_VIEWPORT: PageOptions = { width: 1400, height: 1000 };

/** The development interface for the describe, closed with the back end after the last test; `openOn` is the hook that opens a fresh context and page. */
function devInterface(openOn: (open: () => Promise<void>) => void, env: () => BrowserEnvironment, path: string, ready: (page: Page) => Promise<unknown>, options: PageOptions): DevPages {
  let dev: DevBuild | undefined;
  const state = { page: undefined as unknown as Page, context: undefined as unknown as BrowserContext, consoleLines: [] as string[], pageErrors: [] as string[] };
  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);
  afterAll(async () => {
    await state.context?.close();
    dev?.remove();
    await env().close();
  });
  openOn(async () => {
    await state.context?.close();
    const { width, height, acceptDownloads, permissions, timeout = 10_000 } = options;
    state.context = await env().browser.newContext({ viewport: { width, height }, acceptDownloads });
    if (permissions) await state.context.grantPermissions(permissions, { origin: env().origin });
    await dev!.serve(state.context, env().origin);
    state.page = await state.context.newPage();
    state.page.setDefaultTimeout(timeout);
    // Emptied in place, so a test file may keep the lists themselves.
    state.consoleLines.length = 0;
    state.pageErrors.length = 0;
    state.page.on("console", (message) => state.consoleLines.push(message.text()));
    state.page.on("pageerror", (error) => state.pageErrors.push(String(error)));
    await state.page.goto(env().entry(path));
    await ready(state.page);
  });
  return state;
}

/**
 * Inside a describe: the development interface, and a fresh context and page opened on `path` for
 * each test, ready once `ready` resolves. Closes the back end after the last test.
 */
export const useDevPages = (env: () => BrowserEnvironment, path: string, ready: (page: Page) => Promise<unknown>, options = DEFAULT_VIEWPORT) =>
  devInterface((open) => beforeEach(open), env, path, ready, options);

/** As `useDevPages`, but one page for every test of the describe, so each test goes on from where the last one left the page. */
export const useDevPage = (env: () => BrowserEnvironment, path: string, ready: (page: Page) => Promise<unknown>, options = DEFAULT_VIEWPORT) =>
  devInterface((open) => beforeAll(open), env, path, ready, options);

/** A guest in the workbench: the sign-in page left by "Continue as Guest", the address field shown. */
export async function continueAsGuest(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Continue as Guest" }).click();
  await page.getByLabel("Request URL").waitFor();
}

/** Puts `url` in the request bar's address field as one input, replacing what it held. */
export async function typeUrl(page: Page, url: string): Promise<void> {
  await page.getByLabel("Request URL").click();
  await page.keyboard.press("ControlOrMeta+a");
  await page.keyboard.insertText(url);
}
