// The interface built in development mode (with its /dev/gallery route) and served to Chromium
// under the back end's own origin, so the page's bridge reaches the real back end over /ipc.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { build } from "vite";
import type { BrowserContext } from "playwright-core";

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".svg": "image/svg+xml",
};

export const DEV_UI_DIR = "QUORVELIN_DEV_UI_DIR";

export interface DevBuild {
  /** Serves the build for every page address of `origin` in this context (not /ipc). */
  serve(context: BrowserContext, origin: string): Promise<void>;
  remove(): void;
}

/** Builds the development interface into a new folder and gives its path. */
export async function buildDevInterfaceInto(outDir = mkdtempSync(join(tmpdir(), "quorvelin-dev-ui-"))): Promise<string> {
  await build({
    configFile: join(__dirname, "../vite.config.ts"),
    root: join(__dirname, ".."),
    mode: "development",
    logLevel: "silent",
    build: { outDir, emptyOutDir: true, minify: false },
  });
  return outDir;
}

/**
 * The development interface: the one the run's global set-up built (DEV_UI_DIR), else a build of
 * its own, for a test file run alone.
 */
export async function buildDevInterface(): Promise<DevBuild> {
  const shared = process.env[DEV_UI_DIR];
  const outDir = shared ?? (await buildDevInterfaceInto());
  return {
    async serve(context, origin) {
      await context.route(`${origin}**`, async (route) => {
        const url = new URL(route.request().url());
        if (url.pathname === "/ipc") return route.fallback();
        const path = normalize(url.pathname).replace(/^\/+/, "");
        if (path.startsWith("..")) return route.fulfill({ status: 404 });
        // Page addresses without a file are the single page's routes.
        const file = extname(path) === "" ? "index.html" : path;
        try {
          const body = readFileSync(join(outDir, file));
          return route.fulfill({ status: 200, headers: { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" }, body });
        } catch {
          return route.fulfill({ status: 404 });
        }
      });
    },
    remove: () => {
      if (!shared) rmSync(outDir, { recursive: true, force: true });
    },
  };
}
