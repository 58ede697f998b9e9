// What the benchmarks share: a page of their own built with the interface's sources and served on
// 127.0.0.1, Chromium, the median of a run's figures, and the real back end with the interface
// served under its origin.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { build } from "vite";
import { chromium } from "playwright-core";
import { startCloudStandin } from "../../tests/cloud_standin/server.mjs";

const ui = resolve(fileURLToPath(new URL("..", import.meta.url)));
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".woff": "font/woff" };

/** The index.html of a benchmark's page: its main.tsx under a root element, then `extraBody`. */
export const harnessHtml = (title, extraBody = "") =>
  `<!doctype html><html><head><meta charset="UTF-8"><title>${title}</title>
<script type="module" src="./main.tsx"></script></head><body><div id="root"></div>${extraBody}</body></html>`;

/**
 * Source for a benchmark page's main.tsx: window.__probe, whose frames get the gap between each
 * two frames while watching is true; `fields` adds members to it (source text, "a: [], b: 0").
 */
export const frameProbeSource = (fields = "") => `
const probe = { frames: [], watching: false${fields ? `, ${fields}` : ""} };
window.__probe = probe;
let last = performance.now();
function frame(now) {
  if (probe.watching) probe.frames.push(now - last);
  last = now;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
`;

/**
 * Builds a page from its index.html and main.tsx texts (the alias `@/` is the interface's src/);
 * gives the folder it was built into and the clean-up that removes it.
 */
export async function buildPage(name, html, main) {
  const scratch = mkdtempSync(join(tmpdir(), `quorvelin-${name}-`));
  // Inside node_modules, so the page's imports resolve to the interface's own packages.
  const harness = mkdtempSync(join(ui, "node_modules", `.${name}-bench-`));
  const outDir = join(scratch, "out");
  const remove = () => {
    rmSync(scratch, { recursive: true, force: true });
    rmSync(harness, { recursive: true, force: true });
  };
  try {
    writeFileSync(join(harness, "index.html"), html);
    writeFileSync(join(harness, "main.tsx"), main);
    await build({
      configFile: false,
      logLevel: "silent",
      root: harness,
      plugins: [react()],
      resolve: { alias: { "@": join(ui, "src") } },
      build: { outDir, emptyOutDir: true, target: "es2022" },
    });
  } catch (error) {
    remove();
    throw error;
  }
  rmSync(harness, { recursive: true, force: true });
  return { outDir, remove };
}

/** Builds a page as `buildPage` does and serves it on 127.0.0.1; gives its address and the clean-up. */
export async function servePage(name, html, main) {
  const { outDir, remove } = await buildPage(name, html, main);
  const server = createServer((req, res) => {
    const path = normalize(new URL(req.url, "http://127.0.0.1").pathname).replace(/^\/+/, "") || "index.html";
    try {
      const body = readFileSync(join(outDir, path.startsWith("..") ? "missing" : path));
      res.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  const port = await new Promise((done) => server.listen(0, "127.0.0.1", () => done(server.address().port)));
  return {
    url: `http://127.0.0.1:${port}/`,
    close: async () => {
      await new Promise((done) => server.close(done));
      remove();
    },
  };
}

/** The page's JavaScript heap after a full collection, in MB. */
export async function heapMegabytes(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  await cdp.detach();
  return usedSize / 1048576;
}

/**
 * Headless Chromium. With `unlimitedFrames`, frames are drawn as soon as they are ready, so a frame's
 * length is the page's own work and not the wait for a display refresh (a headless browser has none).
 * With `backEnd`, pages served under the back end's origin by a route still reach its loopback socket.
 */
export function launchChromium({ unlimitedFrames = false, backEnd = false } = {}) {
  const args = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"];
  if (unlimitedFrames) args.push("--disable-gpu-vsync", "--disable-frame-rate-limit");
  if (backEnd) args.push("--disable-features=LocalNetworkAccessChecks");
  return chromium.launch({ executablePath: "/usr/bin/chromium", args });
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The real back end, and the interface served under its origin.

/** The interface itself, built for production with its own configuration; gives the folder. */
export async function buildInterface() {
  const outDir = mkdtempSync(join(tmpdir(), "quorvelin-bench-ui-"));
  await build({ configFile: join(ui, "vite.config.ts"), root: ui, mode: "production", logLevel: "silent", build: { outDir, emptyOutDir: true } });
  return outDir;
}

/**
 * Serves a built folder for every page address of `origin` in a browser context (addresses without
 * a file are the single page's routes), and `pages` (path → HTML) beside it; /ipc stays the back end's.
 */
export function routeFolder(context, origin, dir, pages = {}) {
  return context.route(`${origin}**`, (route) => {
    const { pathname } = new URL(route.request().url());
    if (pathname === "/ipc") return route.fallback();
    if (pathname in pages) return route.fulfill({ status: 200, headers: { "Content-Type": "text/html" }, body: pages[pathname] });
    const path = normalize(pathname).replace(/^\/+/, "");
    const file = extname(path) === "" ? "index.html" : path;
    try {
      if (path.startsWith("..")) throw new Error("outside the folder");
      return route.fulfill({ status: 200, headers: { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" }, body: readFileSync(join(dir, file)) });
    } catch {
      return route.fulfill({ status: 404 });
    }
  });
}

const SERVING_LINE = /Quorvelin is serving on (http:\/\/127\.0\.0\.1:\d+\/)#token=([0-9a-f]{64})/;

/**
 * The real back end (`quorvelin --serve`) with its data in a scratch folder. Its cloud service and
 * update check are a local stand-in, so nothing leaves the machine.
 */
export async function startBackEnd() {
  const binary = resolve(process.env.QUORVELIN_BIN ?? join(ui, "../build/release/src/quorvelin"));
  if (!existsSync(binary)) throw new Error(`the back end ${binary} is not built`);
  const dataHome = mkdtempSync(join(tmpdir(), "quorvelin-bench-data-"));
  const standin = await startCloudStandin();
  const child = spawn(binary, ["--serve"], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, QUORVELIN_API_URL: standin.apiUrl, QUORVELIN_UPDATE_ENDPOINT: `${standin.origin}/__updates/latest.json` },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await exited;
    }
    await standin.close();
    rmSync(dataHome, { recursive: true, force: true });
  };
  try {
    const [, origin, token] = await new Promise((done, fail) => {
      let output = "";
      child.stdout.on("data", (chunk) => {
        output += chunk;
        const match = SERVING_LINE.exec(output);
        if (match) done(match);
      });
      child.once("exit", (code) => fail(new Error(`the back end exited with ${code}: ${output}`)));
    });
    child.stdout.resume();
    return { origin, token, entry: (path = "/") => `${origin.replace(/\/$/, "")}${path}#token=${token}`, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** A minified JSON array of small records, `bytes` long or just under: one line. */
export function jsonBody(bytes) {
  const items = [];
  let length = 2;
  for (let i = 0; ; i++) {
    const item = JSON.stringify({ id: i, name: `item ${i}`, price: i * 1.25, active: i % 2 === 0, tags: ["a", "b"], owner: null });
    if (length + item.length + 1 > bytes) break;
    length += item.length + 1;
    items.push(item);
  }
  return `[${items.join(",")}]`;
}
