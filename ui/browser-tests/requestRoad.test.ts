// The script sandbox and the send pipeline in real Chromium: the harness page is built with Vite
// and served under the back end's origin, so its bridge reaches the real back end.
import { createServer, type Server } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { build } from "vite";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the request road browser tests: ${started}`);

// The header the asset server gives the script worker.
const WORKER_POLICY = "default-src 'none'; script-src 'self' 'unsafe-eval'";
const WORKER_FILE = /\/assets\/scriptSandbox\.worker-[\w-]+\.js$/;
const TYPES: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

/** "/assets/scriptSandbox.worker-<hash>.js" of the interface the back end embedded. */
function servedWorkerPath(): string {
  const dist = join(__dirname, "../dist");
  const name = readdirSync(join(dist, "assets")).find((file) => WORKER_FILE.test(`/assets/${file}`));
  if (!name) throw new Error(`the built interface in ${dist} has no script worker`);
  return `/assets/${name}`;
}

function listenOnLoopback(server: Server): Promise<string> {
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(`127.0.0.1:${(server.address() as AddressInfo).port}`)));
}

describe.skipIf(env === null)("the request road in the browser", () => {
  let outDir: string;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  const harnessUrl = () => `${env!.origin}__harness/index.html`;

  beforeAll(async () => {
    outDir = mkdtempSync(join(tmpdir(), "quorvelin-road-"));
    await build({
      configFile: false,
      logLevel: "silent",
      root: join(__dirname, "request-road-harness"),
      base: "/__harness/",
      resolve: { alias: { "@": join(__dirname, "../src") } },
      build: { outDir, emptyOutDir: true, target: "es2022" },
    });
    // The harness page is fulfilled by the test, so Chromium cannot place it on the loopback
    // network and would block every loopback request of the page (and so hide what the probe
    // is about); this browser leaves that check out.
    browser = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-features=LocalNetworkAccessChecks"],
    });
  }, 60_000);

  afterAll(async () => {
    await context?.close();
    await browser?.close();
    await env?.close();
    if (outDir) rmSync(outDir, { recursive: true, force: true });
  });

  beforeEach(async () => {
    await context?.close();
    context = await browser.newContext();
    await context.route(`${env!.origin}__harness/**`, async (route) => {
      const path = normalize(new URL(route.request().url()).pathname.replace(/^\/__harness\//, ""));
      if (path.startsWith("..")) return route.fulfill({ status: 404 });
      let body: Buffer;
      try {
        body = readFileSync(join(outDir, path));
      } catch {
        return route.fulfill({ status: 404 });
      }
      const headers: Record<string, string> = { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" };
      if (WORKER_FILE.test(`/${path}`)) headers["Content-Security-Policy"] = WORKER_POLICY;
      return route.fulfill({ status: 200, headers, body });
    });
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    // The application moves the bridge's secret into this tab's session storage.
    await page.goto(env!.entry("/"));
    await page.waitForFunction(() => window.location.hash === "");
    await page.goto(harnessUrl());
    await page.waitForFunction(() => document.title === "harness ready");
  });

  it("builds the worker as its own asset", () => {
    const assets = readFileSync(join(outDir, "index.html"), "utf8");
    expect(assets).toContain("/__harness/assets/");
    const files = readdirSync(join(outDir, "assets"));
    expect(files.some((f) => WORKER_FILE.test(`/assets/${f}`))).toBe(true);
  });

  it("the back end serves the script worker with its policy", async () => {
    const served = await fetch(`${env!.origin}${servedWorkerPath().slice(1)}`);
    expect(served.status).toBe(200);
    expect(served.headers.get("content-type")).toBe("text/javascript");
    expect(served.headers.get("content-security-policy")).toBe(WORKER_POLICY);
    // The page itself goes without one.
    expect((await fetch(env!.origin)).headers.get("content-security-policy")).toBeNull();
  });

  it("a probe script in the worker the back end serves reaches no network, worker or channel", async () => {
    const workerUrl = `${env!.origin}${servedWorkerPath().slice(1)}`;
    const connections: Socket[] = [];
    const listener = createServer((_req, res) => res.end("reached"));
    listener.on("connection", (socket) => connections.push(socket));
    const target = await listenOnLoopback(listener);
    try {
      const logs = await page.evaluate(async ({ host, workerUrl }) => {
        const script = `
          const url = 'http://${host}/probe';
          const attempts = {
            fetch: () => fetch(url),
            xhr: () => { const x = new XMLHttpRequest(); x.open('GET', url); x.send(); },
            webSocket: () => new WebSocket('ws://${host}/ws'),
            eventSource: () => new EventSource(url),
            importScripts: () => importScripts(url + '.js'),
            dynamicImport: () => import(url + '.mjs').catch(() => {}),
            worker: () => new Worker(url + '-worker.js'),
            broadcast: () => new BroadcastChannel('probe').postMessage('x'),
            sendBeacon: () => navigator.sendBeacon(url, 'x'),
          };
          for (const [name, attempt] of Object.entries(attempts)) {
            try { attempt(); console.log(name + ': ran'); } catch (e) { console.log(name + ': ' + e.name); }
          }
          const end = Date.now() + 300; while (Date.now() < end) {}
        `;
        const h = (window as any).harness;
        const createWorker = () => new Worker(workerUrl, { type: "module" });
        const result = await h.runPreRequestScript(script, h.newRequestTemplate(), {}, { createWorker });
        return result.logs.map((l: { message: string }) => l.message);
      }, { host: target, workerUrl });
      expect(logs.filter((line: string) => line.startsWith("fetch") || line.startsWith("xhr") || line.startsWith("webSocket") || line.startsWith("eventSource") || line.startsWith("importScripts") || line.startsWith("worker") || line.startsWith("broadcast"))).toEqual([
        "fetch: TypeError",
        "xhr: TypeError",
        "webSocket: TypeError",
        "eventSource: TypeError",
        "importScripts: TypeError",
        "worker: TypeError",
        "broadcast: TypeError",
      ]);
      await new Promise((done) => setTimeout(done, 500));
      expect(connections).toHaveLength(0);
      // The listener does see a request made from the page itself.
      await page.evaluate((host) => fetch(`http://${host}/control`, { mode: "no-cors" }).then(() => undefined), target);
      await new Promise((done) => setTimeout(done, 100));
      expect(connections.length).toBeGreaterThan(0);
    } finally {
      for (const socket of connections) socket.destroy();
      await new Promise((done) => listener.close(done));
    }
  });

  it("nothing a script stores is readable in the next run", async () => {
    const second = await page.evaluate(async () => {
      const h = (window as any).harness;
      const request = h.newRequestTemplate();
      await h.runPreRequestScript("self.leak = 'x'; globalThis.counter = 1; try { indexedDB.open('db') } catch (e) {}", request, {});
      const result = await h.runPreRequestScript(
        "console.log(typeof self.leak, typeof counter, typeof indexedDB, typeof caches, typeof navigator.storage, typeof localStorage)",
        request,
        {},
      );
      return result.logs[0].message;
    });
    expect(second).toBe("undefined undefined undefined undefined undefined undefined");
  });

  it("an endless loop stops after 5 seconds and the request is still sent, unchanged", async () => {
    const outcome = await page.evaluate(async () => {
      const h = (window as any).harness;
      const bridge = h.recordingBridge();
      const request = { ...h.newRequestTemplate(), url: "https://api.invalid/a", preRequestScript: "pm.request.url = 'https://changed.invalid/'; while (true) {}" };
      const started = performance.now();
      const result = await h.runRequest(request, [], {}, { bridge });
      return { elapsed: performance.now() - started, logs: result.scriptLogs, sentUrl: bridge.sent[0]?.url };
    });
    expect(outcome.logs).toEqual([{ level: "error", message: "Script error: Script took longer than 5s and was stopped" }]);
    expect(outcome.sentUrl).toBe("https://api.invalid/a");
    expect(outcome.elapsed).toBeGreaterThanOrEqual(4900);
    expect(outcome.elapsed).toBeLessThan(8000);
  }, 20_000);

  it("a request sent through the pipeline to a local server comes back with its post-response tests", async (ctx) => {
    const server = createServer((req, res) => {
      res.setHeader("Content-Type", "application/json");
      res.setHeader("Set-Cookie", "sid=abc; Path=/");
      res.end(JSON.stringify({ path: req.url, header: req.headers["x-from-script"] ?? null }));
    });
    const host = await listenOnLoopback(server);
    try {
      const result = await page.evaluate(async (host) => {
        const h = (window as any).harness;
        const request = {
          ...h.newRequestTemplate(),
          id: "road-e2e",
          url: "http://{{host}}/items",
          params: [{ id: "p", key: "page", value: "2", enabled: true }],
          preRequestScript: "pm.request.headers.add({ key: 'X-From-Script', value: 'yes' }); pm.variables.set('seen', 'pre')",
          postRequestScript: `
            pm.test('status is 200', () => pm.response.to.have.status(200));
            pm.test('path and header came through', () => {
              const body = pm.response.json();
              pm.expect(body.path).to.equal('/items?page=2');
              pm.expect(body.header).to.equal('yes');
            });
            pm.test('request url as sent', () => pm.expect(pm.request.url).to.equal('http://${host}/items?page=2'));
          `,
        };
        const run = await h.runRequest(request, [], { host });
        return { status: run.response.status, error: run.response.error, tests: run.testResults, variables: run.variableChanges, cookies: run.response.setCookies };
      }, host);
      if (result.status === 0 && String(result.error).includes("is not available yet")) {
        ctx.skip(`the back end answered: ${result.error}`);
        return;
      }
      expect(result.error ?? null).toBeNull();
      expect(result.status).toBe(200);
      expect(result.tests).toEqual([
        { name: "status is 200", passed: true },
        { name: "path and header came through", passed: true },
        { name: "request url as sent", passed: true },
      ]);
      expect(result.variables).toEqual({ host, seen: "pre" });
      expect(result.cookies?.[0]?.value).toBe("sid=abc; Path=/");
    } finally {
      await new Promise((done) => server.close(done));
    }
  });
});
