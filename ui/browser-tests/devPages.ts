// A page of the development interface per test, with what it logged (used inside a describe).
import { afterAll, beforeAll, beforeEach } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import type { BrowserEnvironment } from "./environment";

export interface DevPages {
  readonly page: Page;
  readonly context: BrowserContext;
  /** Every console line of the page since the test began. */
  readonly consoleLines: string[];
  /** Exceptions the page did not catch. */
  readonly pageErrors: string[];
}

/**
 * Inside a describe: the development interface, and a fresh context and page opened on `path` for
 * each test, ready once `ready` resolves. Closes the back end after the last test.
 */
export function useDevPages(
  env: () => BrowserEnvironment,
  path: string,
  ready: (page: Page) => Promise<unknown>,
  viewport = { width: 1400, height: 1000 },
): DevPages {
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
  beforeEach(async () => {
    await state.context?.close();
    state.context = await env().browser.newContext({ viewport });
    await dev!.serve(state.context, env().origin);
    state.page = await state.context.newPage();
    state.page.setDefaultTimeout(10_000);
    state.consoleLines = [];
    state.pageErrors = [];
    state.page.on("console", (message) => state.consoleLines.push(message.text()));
    state.page.on("pageerror", (error) => state.pageErrors.push(String(error)));
    await state.page.goto(env().entry(path));
    await ready(state.page);
  });
  return state;
}
