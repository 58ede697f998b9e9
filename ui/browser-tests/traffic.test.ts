// The Traffic view in real Chromium against the real proxy: requests sent through it with curl
// (plain and TLS) appear live, are filtered and inspected; a captured page stays in its sandbox;
// the certificate and system-proxy controls run against the stand-in PowerShell.
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createHttpServer, type IncomingMessage, type ServerResponse } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { createServer as createNetServer, type AddressInfo } from "node:net";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { drawnText, numberedLine, scrolledToEnd, textPixels } from "./codeView";
import { startBrowserEnvironment } from "./environment";
import { makeLoopbackCertificate } from "./loopbackCertificate";
import { harSchemaErrors } from "../src/lib/testing/harValidation";

const run = promisify(execFile);
// A certificate for the local TLS server, trusted by the back end's upstream side; its folder
// also holds the stand-in PowerShell's state.
const certificate = makeLoopbackCertificate("traffic");
const scratch = certificate.folder;

const started = await startBrowserEnvironment({
  backEndEnv: {
    QUORVELIN_POWERSHELL: resolve(__dirname, "../../tests/powershell_standin/powershell"),
    QUORVELIN_STANDIN_STATE: scratch,
    SSL_CERT_FILE: certificate.certPath,
  },
});
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the traffic browser tests: ${started}`);

// The captured page tries to leave its frame; it writes what it could reach into its own body.
const ESCAPING_PAGE = `<!doctype html><html><head><title>escape</title></head><body><p id="out">not run</p><script>
const tries = {
  parentDocument: () => window.parent.document.body.innerHTML = "taken over",
  parentStorage: () => window.parent.sessionStorage.getItem("quorvelin_ipc_token"),
  ownStorage: () => localStorage.getItem("quorvelin_traffic_filter"),
  parentBridge: () => window.parent.webkit.messageHandlers,
};
document.getElementById("out").textContent = Object.entries(tries).map(([name, attempt]) => {
  try { attempt(); return name + ": reached"; } catch (error) { return name + ": blocked"; }
}).join(" | ");
</script></body></html>`;

const ONE_LINE_BODY = numberedLine(2.3 * 1024 * 1024, " END");
// Past the proxy's 16 MiB kept per body.
const OVER_KEPT = 17_000_000;

function answer(request: IncomingMessage, response: ServerResponse) {
  const path = request.url ?? "/";
  if (path.startsWith("/echo")) {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ method: request.method, url: path, note: request.headers["x-note"] ?? null, body: Buffer.concat(chunks).toString("utf8") }));
    });
  } else if (path.startsWith("/api/users")) {
    response.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": ["sid=abc; HttpOnly; Path=/", "theme=dark"] });
    response.end(JSON.stringify({ users: [{ id: 1, name: "Ana" }] }));
  } else if (path === "/page") {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(ESCAPING_PAGE);
  } else if (path === "/stall") {
    setTimeout(() => {
      response.writeHead(200, { "Content-Type": "text/plain" });
      response.end("stalled");
    }, 4000);
  } else if (path === "/slow") {
    setTimeout(() => {
      response.writeHead(200, { "Content-Type": "text/plain", "X-Slow": "yes" });
      response.end("slow done");
    }, 1500);
  } else if (path === "/one-line") {
    response.writeHead(200, { "Content-Type": "text/plain" });
    response.end(ONE_LINE_BODY);
  } else if (path === "/over-kept") {
    request.resume();
    request.on("end", () => {
      response.writeHead(200, { "Content-Type": "text/plain" });
      response.end("r".repeat(OVER_KEPT));
    });
  } else if (path === "/missing") {
    response.writeHead(404, { "Content-Type": "text/plain" });
    response.end("no such thing");
  } else {
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ secure: true, path }));
  }
}

const plain = createHttpServer(answer);
const tls = createHttpsServer({ key: certificate.key, cert: certificate.cert }, answer);
const listening = (server: ReturnType<typeof createHttpServer>) =>
  new Promise<number>((done) => server.listen(0, "127.0.0.1", () => done((server.address() as AddressInfo).port)));

async function freePort(): Promise<number> {
  const server = createNetServer();
  const port = await new Promise<number>((done) => server.listen(0, "127.0.0.1", () => done((server.address() as AddressInfo).port)));
  await new Promise((done) => server.close(done));
  return port;
}

/** The fields HAR 1.2 requires, by type; sizes are counts or -1. */
function harProblems(har: any): string[] {
  const problems: string[] = [];
  const check = (ok: boolean, what: string) => ok || problems.push(what);
  const isSize = (value: unknown) => Number.isInteger(value) && (value as number) >= -1;
  check(har?.log?.version === "1.2" && typeof har.log.creator?.name === "string" && typeof har.log.creator?.version === "string", "log header");
  for (const [n, entry] of (har?.log?.entries ?? []).entries()) {
    const { request, response, timings } = entry;
    check(!Number.isNaN(Date.parse(entry.startedDateTime)) && typeof entry.time === "number" && typeof entry.cache === "object", `entry ${n}`);
    check(["method", "url", "httpVersion"].every((key) => typeof request?.[key] === "string"), `request ${n} texts`);
    check(["cookies", "headers", "queryString"].every((key) => Array.isArray(request?.[key])), `request ${n} lists`);
    check(isSize(request?.headersSize) && isSize(request?.bodySize), `request ${n} sizes`);
    check(request?.postData === undefined || typeof request.postData.mimeType === "string", `request ${n} postData`);
    check(typeof response?.status === "number" && ["statusText", "httpVersion", "redirectURL"].every((key) => typeof response[key] === "string"), `response ${n} fields`);
    check(Array.isArray(response?.cookies) && Array.isArray(response?.headers), `response ${n} lists`);
    check(isSize(response?.headersSize) && isSize(response?.bodySize) && isSize(response?.content?.size) && typeof response?.content?.mimeType === "string", `response ${n} sizes`);
    check(["send", "wait", "receive"].every((key) => typeof timings?.[key] === "number" && timings[key] >= -1), `timings ${n}`);
  }
  return problems;
}

describe.skipIf(env === null)("the Traffic view in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  let view: Locator;
  let plainPort: number;
  let tlsPort: number;
  let proxyPort: number;
  let caCertificate: string;

  /** curl through the proxy; the environment's own proxy settings are left out. */
  const curl = (url: string, ...extra: string[]) =>
    run("curl", ["-sS", "--noproxy", "", "-x", `http://127.0.0.1:${proxyPort}`, ...extra, url], { env: { PATH: process.env.PATH } });

  /**
   * A command sent over a bridge socket of the page's own, as the interface sends it. The back end
   * serves one socket at a time: this one replaces the interface's, so it is used only before the
   * interface connects or when the page is reloaded (or done) afterwards.
   */
  const command = (cmd: string, args: Record<string, unknown> = {}) =>
    page.evaluate(
      ([cmd, args]) =>
        new Promise((done, fail) => {
          const socket = new WebSocket(`ws://${location.host}/ipc`);
          socket.onopen = () => socket.send(JSON.stringify({ token: sessionStorage.getItem("quorvelin_ipc_token") }));
          socket.onmessage = (message) => {
            const frame = JSON.parse(message.data);
            if (frame.ready) socket.send(JSON.stringify({ id: 1, cmd, args }));
            else if (frame.id === 1) {
              socket.close();
              if ("ok" in frame) done(frame.ok);
              else fail(new Error(String(frame.err)));
            }
          };
        }),
      [cmd, args] as const,
    );

  const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 10_000 });
  const shown = (locator: Locator) => locator.first().waitFor({ state: "visible" });
  const row = (text: string) => view.locator("[data-session-id]", { hasText: text });
  const inspector = () => view.getByRole("complementary", { name: "Session inspector" });

  beforeAll(async () => {
    [dev, plainPort, tlsPort, proxyPort] = await Promise.all([buildDevInterface(), listening(plain), listening(tls), freePort()]);
    // Asked from a blank page of the back end's origin, before any interface holds the socket.
    context = await env!.browser.newContext();
    await context.route(`${env!.origin}__blank`, (route) => route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
    page = await context.newPage();
    await page.goto(`${env!.origin}__blank`);
    await page.evaluate((token) => sessionStorage.setItem("quorvelin_ipc_token", token), new URL(env!.entry()).hash.slice("#token=".length));
    caCertificate = String(await command("get_ca_cert_path"));
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await env?.close();
    plain.close();
    tls.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  beforeEach(async () => {
    await context?.close();
    context = await env!.browser.newContext({ viewport: { width: 1500, height: 1000 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    page.on("console", (message) => {
      if (message.type() === "error") console.log("page:", message.text());
    });
    await page.goto(env!.entry("/dev/gallery?section=traffic"));
    view = page.getByTestId("traffic-view");
    // The certificate control appears once the proxy's state has been read.
    await shown(view.getByRole("button", { name: "Install CA" }).or(view.getByText("CA Installed")));
  });

  async function startProxy() {
    if (await view.getByText("Running").isVisible()) return;
    await view.getByRole("textbox", { name: "Port" }).fill(String(proxyPort));
    await view.getByRole("button", { name: "Start" }).click();
    await view.getByText("Running").waitFor();
  }

  it("starts the proxy, lists plain and TLS sessions live, filters them and inspects one", async () => {
    await shown(view.getByText("No sessions captured yet"));
    await startProxy();
    await shown(view.getByText("Listening for traffic…"));

    await curl(`http://127.0.0.1:${plainPort}/api/users?page=1`, "-H", "Cookie: a=1; b=2");
    await row("/api/users?page=1").waitFor();
    await curl(`http://127.0.0.1:${plainPort}/missing`);
    const { stdout } = await curl(`https://127.0.0.1:${tlsPort}/secure`, "--cacert", caCertificate);
    expect(JSON.parse(stdout)).toEqual({ secure: true, path: "/secure" });
    await row("/secure").waitFor();
    await eventually(() => row("/secure").textContent()).toContain("TLS");
    await eventually(() => row("/missing").textContent()).toContain("404");
    // The tunnel itself is hidden by default and listed once CONNECT is shown.
    await eventually(() => view.locator("[data-session-id]", { hasText: "CONNECT" }).count()).toBe(0);
    await shown(view.getByText("3 / 4 shown"));
    await view.getByRole("button", { name: "≠ CONNECT" }).click();
    await eventually(() => view.locator("[data-session-id]", { hasText: "CONNECT" }).count()).toBe(1);
    await shown(view.getByText("4 shown", { exact: true }));

    // "/" reaches the search from anywhere; words are alternatives.
    await view.getByText("Method", { exact: true }).click();
    await page.keyboard.press("/");
    await page.keyboard.type("secure 404");
    await eventually(() => view.locator("[data-session-id]").allTextContents()).toEqual([expect.stringContaining("/missing"), expect.stringContaining("/secure")]);
    await page.keyboard.press("Escape");
    await eventually(() => view.getByRole("textbox", { name: "Filter sessions" }).inputValue()).toBe("");
    await view.getByRole("button", { name: "4xx" }).click();
    await eventually(() => view.locator("[data-session-id]").count()).toBe(1);
    // Switched off, the filter lists everything and keeps its choices for when it is on again.
    await view.getByRole("button", { name: "ON", exact: true }).click();
    await eventually(() => view.locator("[data-session-id]").count()).toBe(4);
    await view.getByRole("button", { name: "OFF", exact: true }).click();
    await eventually(() => view.locator("[data-session-id]").count()).toBe(1);
    await view.getByRole("button", { name: "Clear", exact: true }).last().click();
    await eventually(() => view.locator("[data-session-id]").count()).toBe(4);

    await row("/api/users?page=1").click();
    await eventually(() => inspector().textContent()).toContain("Request Headers");
    await eventually(() => inspector().textContent()).toContain("Response Body");
    const response = inspector().getByRole("tabpanel").or(inspector().locator("section", { hasText: "Response Body" }));
    await shown(response.first());
    await eventually(() => drawnText(inspector())).toBe(JSON.stringify({ users: [{ id: 1, name: "Ana" }] }, null, 2));
    await eventually(() => inspector().locator("tr", { hasText: "content-type" }).first().textContent()).toContain("application/json");
    // Two cookies sent, two set.
    await eventually(() => inspector().getByRole("tab", { name: /Cookies/ }).textContent()).toContain("4");
    await inspector().getByRole("tab", { name: /Cookies/ }).click();
    await eventually(() => inspector().textContent()).toContain("Request Cookies (2)");
    await eventually(() => inspector().textContent()).toContain("Response Set-Cookie (2)");
    await shown(inspector().getByRole("tabpanel").getByText("HttpOnly", { exact: true }));

    // Arrows move the selection and stop at the ends; Escape closes the inspector.
    await page.keyboard.press("ArrowDown");
    await eventually(() => inspector().textContent()).toContain("/missing");
    await page.keyboard.press("Escape");
    await eventually(() => inspector().count()).toBe(0);

    // The context menu: its title line, the export tick, and closing when the window loses focus.
    await row("/missing").click({ button: "right" });
    const menu = page.getByRole("menu");
    await eventually(() => menu.textContent()).toMatch(/^#2 GET 127\.0\.0\.1/);
    await menu.getByRole("menuitem", { name: "Select for export" }).click();
    await shown(view.getByText("1 selected"));
    await row("/missing").click({ button: "right" });
    await shown(menu.getByRole("menuitem", { name: "Deselect for export" }));
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await menu.waitFor({ state: "detached" });

    if (process.env.TRAFFIC_SCREENSHOTS) {
      await row("/secure").click();
      await view.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-inspector.png") });
    }
  });

  it("shows sessions arriving while following, and a captured page that cannot leave its frame", async () => {
    await startProxy();
    await view.getByRole("button", { name: "Follow" }).click();
    await curl(`http://127.0.0.1:${plainPort}/page`);
    await eventually(() => inspector().textContent()).toContain("/page");
    await inspector().getByRole("tab", { name: "Preview" }).click();
    const frame = inspector().locator('iframe[title="Captured page"]');
    await eventually(() => frame.getAttribute("sandbox")).toBe("allow-scripts");
    await eventually(() => frame.contentFrame().locator("#out").textContent()).toBe(
      "parentDocument: blocked | parentStorage: blocked | ownStorage: blocked | parentBridge: blocked",
    );
    expect(await page.evaluate(() => document.body.innerHTML)).not.toBe("taken over");
    await shown(view.getByRole("button", { name: "Start" }).or(view.getByRole("button", { name: "Stop" })));
    // The follow switch is kept for the next visit.
    expect(await page.evaluate(() => localStorage.getItem("quorvelin_traffic_follow"))).toBe("true");
    await view.getByRole("button", { name: "Follow" }).click();
    if (process.env.TRAFFIC_SCREENSHOTS) await view.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-preview.png") });
  });

  it("with Follow on, lets the user move, close and choose until the next session arrives", async () => {
    await startProxy();
    await view.getByRole("button", { name: "Follow" }).click();
    for (const n of [1, 2, 3]) {
      await curl(`http://127.0.0.1:${plainPort}/echo?follow=${n}`);
      await eventually(() => inspector().locator("header").textContent()).toContain(`follow=${n}`);
    }
    const header = () => inspector().locator("header").textContent();
    // Each of the user's moves stands: a later look finds it still there.
    const stays = async (expected: string) => {
      await eventually(header).toContain(expected);
      await page.waitForTimeout(300);
      expect(await header()).toContain(expected);
    };
    await view.getByText("Method", { exact: true }).click();
    await page.keyboard.press("ArrowUp");
    await stays("follow=2");
    await page.keyboard.press("Escape");
    await eventually(() => inspector().count()).toBe(0);
    await page.waitForTimeout(300);
    expect(await inspector().count()).toBe(0);
    await row("follow=1").click();
    await stays("follow=1");
    await inspector().getByRole("button", { name: "Close inspector" }).click();
    await eventually(() => inspector().count()).toBe(0);
    await page.waitForTimeout(300);
    expect(await inspector().count()).toBe(0);
    // A new session is a change of the list: Follow takes it.
    await curl(`http://127.0.0.1:${plainPort}/echo?follow=4`);
    await eventually(header).toContain("follow=4");
    await view.getByRole("button", { name: "Follow" }).click();
  });

  it("shows a session in flight without the previous session's detail, and loads its own once answered", async () => {
    await startProxy();
    await curl(`http://127.0.0.1:${plainPort}/api/users?page=2`);
    await row("/api/users?page=2").click();
    await shown(inspector().locator("tr", { hasText: "user-agent" }));
    const slow = curl(`http://127.0.0.1:${plainPort}/slow`);
    await shown(row("/slow").getByTitle("Request in flight"));
    await row("/slow").click();
    await eventually(() => inspector().locator("header").textContent()).toContain("/slow");
    expect(await inspector().locator("tr", { hasText: "user-agent" }).count()).toBe(0);
    await shown(inspector().getByText("No headers"));
    await slow;
    await shown(inspector().locator("tr", { hasText: "x-slow" }));
    await eventually(() => drawnText(inspector())).toBe("slow done");
  });

  it("draws a captured body of megabytes on one line, wrapped, to its end, in Response and in Preview", async () => {
    await startProxy();
    await curl(`http://127.0.0.1:${plainPort}/one-line`, "-o", "/dev/null");
    await row("/one-line").click();
    await inspector().getByRole("tab", { name: "Response", exact: true }).click();
    // The shown tab's panel: the others stay in the page, hidden.
    const panel = inspector().getByRole("tabpanel");
    const body = panel.locator(".cm-scroller");
    await eventually(() => drawnText(panel)).toMatch(new RegExp(`^${ONE_LINE_BODY.slice(0, 80)}`));
    await body.scrollIntoViewIfNeeded();
    expect(await textPixels(body)).toBeGreaterThan(500);
    await eventually(() => scrolledToEnd(panel)).toMatch(new RegExp(`${ONE_LINE_BODY.slice(-80)}$`));
    expect(await textPixels(body)).toBeGreaterThan(500);
    if (process.env.TRAFFIC_SCREENSHOTS) await inspector().screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-large-body.png") });
    await inspector().getByRole("tab", { name: "Preview" }).click();
    await eventually(() => drawnText(panel)).toMatch(new RegExp(`^${ONE_LINE_BODY.slice(0, 80)}`));
    await eventually(() => scrolledToEnd(panel)).toMatch(new RegExp(`${ONE_LINE_BODY.slice(-80)}$`));
    expect(await textPixels(body)).toBeGreaterThan(500);
    if (process.env.TRAFFIC_SCREENSHOTS) await inspector().screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-large-preview.png") });
  });

  it("says of a request and a response body past the kept bound that only their first part was kept, and copies neither as whole", async () => {
    await startProxy();
    const folder = mkdtempSync(join(tmpdir(), "traffic-over-kept-"));
    try {
      const sent = join(folder, "body.txt");
      writeFileSync(sent, "q".repeat(OVER_KEPT));
      await curl(`http://127.0.0.1:${plainPort}/over-kept`, "-H", "Content-Type: text/plain", "--data-binary", `@${sent}`, "-o", "/dev/null");
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await row("/over-kept").click();
    const notes = inspector().getByRole("note");
    await eventually(() => notes.allTextContents()).toEqual(["Only the first 16.0 MB of 16.2 MB were kept", "Only the first 16.0 MB of 16.2 MB were kept"]);
    const curlButton = inspector().getByRole("button", { name: "cURL" });
    expect(await curlButton.isDisabled()).toBe(true);
    expect(await curlButton.getAttribute("title")).toBe("Only the first part of the request body was kept");
    if (process.env.TRAFFIC_SCREENSHOTS)
      for (const side of ["Request", "Response"]) {
        await inspector().getByRole("tab", { name: side, exact: true }).click();
        await inspector().screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, `traffic-cut-${side.toLowerCase()}-body.png`) });
      }
    // The list's menu learns of it when it opens.
    await row("/over-kept").click({ button: "right" });
    const menuCurl = page.getByRole("menuitem", { name: "Copy as cURL" });
    await eventually(() => menuCurl.getAttribute("aria-disabled")).toBe("true");
    expect(await menuCurl.getAttribute("title")).toBe("Only the first part of the request body was kept");
    await page.keyboard.press("Escape");
  });

  it("takes the port as a user types it, refuses one no proxy can listen on and shows a failed start in the toolbar's line", async () => {
    // The proxy of an earlier test may still run; its port field takes no typing.
    const stop = view.getByRole("button", { name: "Stop" });
    if (await stop.isVisible()) await stop.click();
    await view.getByText("Stopped").waitFor();
    const field = view.getByRole("textbox", { name: "Port" });
    const line = view.getByRole("alert");
    await field.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    expect(await field.inputValue()).toBe("");
    await page.keyboard.type("4000");
    expect(await field.inputValue()).toBe("4000");
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("-1e3");
    expect(await field.inputValue()).toBe("13");
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("70000");
    await view.getByRole("button", { name: "Start" }).click();
    await eventually(() => line.textContent()).toBe("Could not start the proxy. Enter a port from 1 to 65535.");
    await field.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    await view.getByRole("button", { name: "Start" }).click();
    await eventually(() => line.textContent()).toBe("Could not start the proxy. Enter a port from 1 to 65535.");

    // A port already taken: the back end's refusal shows where the user looks.
    const taken = createNetServer();
    const takenPort = await new Promise<number>((done) => taken.listen(0, "127.0.0.1", () => done((taken.address() as AddressInfo).port)));
    try {
      await field.fill(String(takenPort));
      await view.getByRole("button", { name: "Start" }).click();
      await eventually(() => line.textContent()).toMatch(/^Could not start the proxy: .+/);
      if (process.env.TRAFFIC_SCREENSHOTS) await view.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-start-failed.png") });
      expect(await view.getByText("Stopped").isVisible()).toBe(true);
    } finally {
      taken.close();
    }
    await startProxy();
    expect(await line.count()).toBe(0);
  });

  it("exports a tunnel to HAR under a URL of its target, which har-validator takes", async () => {
    await startProxy();
    await curl(`https://127.0.0.1:${tlsPort}/secure?tunnel=1`, "--cacert", caCertificate);
    await row("/secure?tunnel=1").waitFor();
    const showConnect = view.getByRole("button", { name: "≠ CONNECT" });
    if (await showConnect.isVisible()) await showConnect.click();
    const tunnel = view.locator("[data-session-id]", { hasText: "CONNECT" }).last();
    await tunnel.waitFor();
    await tunnel.getByRole("checkbox").click();
    await row("/secure?tunnel=1").getByRole("checkbox").click();
    const [download] = await Promise.all([page.waitForEvent("download"), view.getByRole("button", { name: "HAR", exact: true }).click()]);
    const har = JSON.parse(readFileSync((await download.path())!, "utf8"));
    expect(await harSchemaErrors(har)).toEqual([]);
    expect(har.log.entries.map((entry: { request: { method: string; url: string } }) => `${entry.request.method} ${entry.request.url}`)).toEqual([
      `CONNECT https://127.0.0.1:${tlsPort}`,
      `GET https://127.0.0.1:${tlsPort}/secure?tunnel=1`,
    ]);
  });

  it("exports ticked sessions as HAR in feed order, leaving out one in flight, and replays one and copies it as cURL", async () => {
    await startProxy();
    // Header values stay ASCII here: the server reads header bytes as Latin-1.
    const note = `it's "q" $(echo no) \`echo no\` \\`;
    const body = "a'b=é&`x`";
    await curl(`http://127.0.0.1:${plainPort}/echo?q=1&r=%C3%A9`, "-H", `X-Note: ${note}`, "--data-raw", body);
    await curl(`http://127.0.0.1:${plainPort}/api/users?page=4`);
    await row("/api/users?page=4").waitFor();
    const stall = curl(`http://127.0.0.1:${plainPort}/stall`);
    await shown(row("/stall").getByTitle("Request in flight"));
    // Only a session in flight: nothing to write.
    await row("/stall").getByRole("checkbox").click();
    await view.getByRole("button", { name: "JSON", exact: true }).click();
    await eventually(() => view.getByRole("toolbar", { name: "Export" }).getByRole("alert").textContent()).toBe("No completed sessions to export");
    if (process.env.TRAFFIC_SCREENSHOTS) await view.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-export-error.png") });
    // Ticked out of feed order; the file keeps the order of arrival.
    for (const path of ["/api/users?page=4", "/echo"]) await row(path).getByRole("checkbox").click();
    await shown(view.getByText("3 selected"));
    const [download] = await Promise.all([page.waitForEvent("download"), view.getByRole("button", { name: "HAR", exact: true }).click()]);
    expect(download.suggestedFilename()).toMatch(/^traffic-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.har$/);
    const har = JSON.parse(readFileSync((await download.path())!, "utf8"));
    expect(harProblems(har)).toEqual([]);
    expect(await harSchemaErrors(har)).toEqual([]);
    expect(har.log.entries.map((entry: { request: { url: string } }) => entry.request.url)).toEqual([
      `http://127.0.0.1:${plainPort}/echo?q=1&r=%C3%A9`,
      `http://127.0.0.1:${plainPort}/api/users?page=4`,
    ]);
    const [posted] = har.log.entries;
    expect(posted.request.method).toBe("POST");
    expect(posted.request.postData).toEqual({ mimeType: "application/x-www-form-urlencoded", text: body });
    expect(posted.request.bodySize).toBe(Buffer.byteLength(body));
    expect(posted.request.queryString).toEqual([{ name: "q", value: "1" }, { name: "r", value: "é" }]);
    expect(posted.request.headers).toContainEqual({ name: "x-note", value: note });
    expect(JSON.parse(posted.response.content.text)).toMatchObject({ method: "POST", note, body });
    await eventually(() => view.getByRole("toolbar", { name: "Export" }).getByRole("alert").count()).toBe(0);
    await stall;

    // Replay: the answer comes from the server again and shows in place of the captured one.
    await row("/echo").click();
    await inspector().getByRole("button", { name: "Replay" }).click();
    const pane = inspector().locator("[id]", { hasText: "Replay Result" }).last();
    await shown(inspector().getByText("Replay Result"));
    await eventually(() => inspector().textContent()).toContain('"note"');
    expect(await inspector().textContent()).toContain(note);
    if (process.env.TRAFFIC_SCREENSHOTS) await view.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-replay.png") });
    await pane.getByRole("button", { name: "original" }).first().click();
    await shown(inspector().getByTitle("Show replay result"));

    // The copied command, run by the shell, sends the same request again.
    await inspector().getByRole("button", { name: "cURL" }).click();
    const command = await page.evaluate(() => navigator.clipboard.readText());
    const { stdout } = await run("sh", ["-c", `${command} -sS --noproxy '*'`], { env: { PATH: process.env.PATH } });
    expect(JSON.parse(stdout)).toEqual({ method: "POST", url: "/echo?q=1&r=%C3%A9", note, body });
    // The context menu copies the same command, fetching the detail itself.
    await page.evaluate(() => navigator.clipboard.writeText(""));
    await row("/api/users?page=4").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Copy as cURL" }).click();
    const copied = () => page.evaluate(() => navigator.clipboard.readText());
    await eventually(copied).toContain(`curl -X 'GET' 'http://127.0.0.1:${plainPort}/api/users?page=4' \\\n  -H 'accept: */*' \\\n`);
    expect(await copied()).not.toMatch(/-H 'host:/i);
  });

  it("in the workbench, opens a captured request in the editor and turns its response into a mock route", async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    const views = page.getByRole("navigation", { name: "Views" });
    await views.getByRole("button", { name: "Traffic" }).click();
    view = page.locator("main");
    await shown(view.getByRole("button", { name: "Install CA" }).or(view.getByText("CA Installed")));
    await startProxy();
    await curl(`http://127.0.0.1:${plainPort}/echo/form?x=1`, "--data-raw", "a=1&b=2");
    await row("/echo/form").click();
    await inspector().getByRole("button", { name: "Editor" }).click();
    // The workbench is back on its main view with the request in a new, active tab.
    await shown(page.getByText("POST 127.0.0.1/echo/form?x=1"));
    if (process.env.TRAFFIC_SCREENSHOTS) await page.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-editor.png") });
    const editor = page.locator("main");
    const fieldTexts = () => editor.locator("input, [contenteditable]").evaluateAll((fields) => fields.map((field) => (field instanceof HTMLInputElement ? field.value : field.textContent)));
    await eventually(fieldTexts).toContain(`http://127.0.0.1:${plainPort}/echo/form`);
    await editor.getByRole("tab", { name: /Body/ }).click();
    if (process.env.TRAFFIC_SCREENSHOTS) await page.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-editor-body.png") });
    await eventually(async () => (await fieldTexts()).filter((text) => ["a", "1", "b", "2"].includes(text ?? ""))).toEqual(["a", "1", "b", "2"]);

    await views.getByRole("button", { name: "Traffic" }).click();
    await row("/echo/form").click();
    await inspector().getByRole("button", { name: "Mock" }).click();
    const servers = page.getByRole("complementary", { name: "Mock servers" });
    await shown(servers.getByText("127.0.0.1"));
    if (process.env.TRAFFIC_SCREENSHOTS) await page.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-mock.png") });
    // A new server named after the host, on the lowest free port from 3000, with the new route selected.
    await shown(servers.getByText(/:3\d{3} · 1 routes/));
    await shown(page.getByText("/echo/form", { exact: true }));
    await eventually(() => page.locator("input").evaluateAll((fields) => fields.map((field) => (field as HTMLInputElement).value))).toContain("/echo/form");

    // Started (on a port surely free), the new server answers the route with the captured answer.
    const mocks = page.locator("main");
    const mockPort = await freePort();
    await mocks.getByRole("tab", { name: /^Settings/ }).click();
    await mocks.getByRole("textbox", { name: "Port" }).fill(String(mockPort));
    await mocks.getByRole("tab", { name: /^Routes/ }).click();
    await servers.getByRole("button", { name: "Start", exact: true }).click();
    await shown(mocks.getByText(/^Running/));
    const { stdout: mocked } = await run("curl", ["-sS", "--noproxy", "*", "-w", "\n%{http_code} %{content_type}", "-X", "POST", `http://127.0.0.1:${mockPort}/echo/form`], {
      env: { PATH: process.env.PATH },
    });
    const [mockedBody, mockedStatus] = [mocked.slice(0, mocked.lastIndexOf("\n")), mocked.slice(mocked.lastIndexOf("\n") + 1)];
    expect(JSON.parse(mockedBody)).toEqual({ method: "POST", url: "/echo/form?x=1", note: null, body: "a=1&b=2" });
    expect(mockedStatus).toMatch(/^200 application\/json/);
    if (process.env.TRAFFIC_SCREENSHOTS) await page.screenshot({ path: join(process.env.TRAFFIC_SCREENSHOTS, "traffic-mock-running.png") });
    await servers.getByRole("button", { name: "Stop", exact: true }).click();
  });

  it("a session of an earlier proxy run says its details are no longer kept", async () => {
    await startProxy();
    await curl(`http://127.0.0.1:${plainPort}/api/users?run=earlier`);
    await shown(row("run=earlier"));
    await view.getByRole("button", { name: "Stop" }).click();
    await shown(view.getByText("Stopped"));
    await startProxy();
    await row("run=earlier").click();
    await shown(inspector().getByText("Details no longer available"));
    expect(await inspector().getByText("No headers").evaluateAll((shown) => shown.some((element) => element.checkVisibility()))).toBe(false);
    expect(await inspector().locator("header").textContent()).toContain("run=earlier");
    if (process.env.QUORVELIN_SCREENSHOTS) await page.screenshot({ path: `${process.env.QUORVELIN_SCREENSHOTS}/traffic-earlier-run.png` });
  });

  it("at 1024×768 with the inspector open, and narrowed further, the session list fits its pane: header and rows line up, nothing scrolls sideways", async () => {
    await startProxy();
    await curl(`http://127.0.0.1:${plainPort}/api/users?narrow=a-query-long-enough-to-be-cut`);
    await page.setViewportSize({ width: 1024, height: 768 });
    await row("narrow=").click();
    await shown(inspector());
    const list = view.getByRole("listbox", { name: "Sessions" });
    const fit = () =>
      list.evaluate((scroller) => {
        const pane = scroller.parentElement!.parentElement!;
        const [header, first] = [pane.querySelector('[role="row"]')!, scroller.querySelector("[data-session-id]")!];
        const shownCells = (row: Element) => [...row.children].filter((cell) => (cell as HTMLElement).offsetWidth > 0);
        return {
          sideways: scroller.scrollWidth - scroller.clientWidth + (pane.scrollWidth - pane.clientWidth),
          header: shownCells(header).map((cell) => Math.round(cell.getBoundingClientRect().left)),
          row: shownCells(first).map((cell) => Math.round(cell.getBoundingClientRect().left)),
          past: shownCells(header).filter((cell) => cell.getBoundingClientRect().right > pane.getBoundingClientRect().right + 0.5).length,
        };
      });
    for (const width of [1024, 700]) {
      await page.setViewportSize({ width, height: 768 });
      await eventually(async () => (await fit()).sideways).toBe(0);
      const { header, row: cells, past } = await fit();
      expect(past).toBe(0);
      expect(cells).toEqual(header);
      expect(header.length).toBeGreaterThanOrEqual(6);
      if (process.env.QUORVELIN_SCREENSHOTS) await page.screenshot({ path: `${process.env.QUORVELIN_SCREENSHOTS}/traffic-list-${width}.png` });
    }
    await page.setViewportSize({ width: 1500, height: 1000 });
  });

  it("installs and removes the authority and switches the system proxy off before stopping", async () => {
    await startProxy();
    await view.getByRole("button", { name: "Install CA" }).click();
    await shown(view.getByText("CA Installed"));
    await view.getByRole("button", { name: "Uninstall" }).click();
    await shown(view.getByRole("button", { name: "Install CA" }));

    await view.getByRole("button", { name: "System Proxy" }).click();
    await shown(view.getByText(/System proxy active/));
    await eventually(() => view.getByRole("button", { name: "System Proxy" }).getAttribute("aria-pressed")).toBe("true");
    expect(await command("get_system_proxy_state")).toEqual({ enabled: true, localPort: proxyPort });
    // A new visit (and a new bridge socket) reads the switch back from the settings.
    await page.reload();
    await eventually(() => page.getByTestId("traffic-view").getByRole("button", { name: "System Proxy" }).getAttribute("aria-pressed")).toBe("true");

    await view.getByRole("button", { name: "Stop" }).click();
    await shown(view.getByText("Stopped"));
    expect(await command("get_system_proxy_state")).toMatchObject({ enabled: false });
    await eventually(() => view.getByRole("button", { name: "System Proxy" }).isDisabled()).toBe(true);
    await eventually(() => view.getByRole("button", { name: "System Proxy" }).getAttribute("title")).toBe("Start proxy first");
  });
});

const declining = await startBrowserEnvironment({
  backEndEnv: {
    QUORVELIN_POWERSHELL: resolve(__dirname, "../../tests/powershell_standin/powershell"),
    QUORVELIN_STANDIN_STATE: mkdtempSync(join(tmpdir(), "quorvelin-traffic-decline-")),
    QUORVELIN_STANDIN_ELEVATION: "decline",
  },
});
const declineEnv = typeof declining === "string" ? null : declining;
const withoutPowerShell = await startBrowserEnvironment({ backEndEnv: { QUORVELIN_POWERSHELL: "/nonexistent/powershell" } });
const bareEnv = typeof withoutPowerShell === "string" ? null : withoutPowerShell;

describe.skipIf(declineEnv === null || bareEnv === null)("the Traffic view where the Windows facilities say no", () => {
  let dev: DevBuild;
  let context: BrowserContext | undefined;

  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await declineEnv?.close();
    await bareEnv?.close();
  });

  async function trafficView(environment: NonNullable<typeof declineEnv>): Promise<{ page: Page; view: Locator }> {
    await context?.close();
    context = await environment.browser.newContext({ viewport: { width: 1400, height: 900 } });
    await dev.serve(context, environment.origin);
    const page = await context.newPage();
    page.setDefaultTimeout(10_000);
    await page.goto(environment.entry("/dev/gallery?section=traffic"));
    return { page, view: page.getByTestId("traffic-view") };
  }

  it("a declined administrator prompt shows the install error under the toolbar until it is dismissed", async () => {
    const { view } = await trafficView(declineEnv!);
    await view.getByRole("button", { name: "Install CA" }).click();
    const error = view.getByRole("alert");
    await error.waitFor();
    expect(await error.textContent()).toBe("Certificate was not installed. Please approve the administrator prompt when it appears and try again.");
    // Still not installed; the line goes on request.
    await view.getByRole("button", { name: "Install CA" }).waitFor();
    await error.getByRole("button", { name: "Dismiss" }).click();
    await error.waitFor({ state: "detached" });
  });

  it("without PowerShell, the failed system-proxy switch and certificate install show on the toolbar's failure line", async () => {
    const { page, view } = await trafficView(bareEnv!);
    await view.getByRole("textbox", { name: "Port" }).fill(String(await freePort()));
    await view.getByRole("button", { name: "Start" }).click();
    await view.getByText("Running").waitFor();

    await view.getByRole("button", { name: "System Proxy" }).click();
    const failure = view.getByRole("alert");
    await failure.waitFor();
    expect(await failure.textContent()).toContain("Failed to run PowerShell");
    expect(await view.getByRole("button", { name: "System Proxy" }).getAttribute("aria-pressed")).toBe("false");
    if (process.env.QUORVELIN_SCREENSHOTS) await page.screenshot({ path: `${process.env.QUORVELIN_SCREENSHOTS}/traffic-no-powershell.png` });
    await failure.getByRole("button", { name: "Dismiss" }).click();
    await failure.waitFor({ state: "detached" });

    await view.getByRole("button", { name: "Install CA" }).click();
    await failure.waitFor();
    expect(await failure.textContent()).toMatch(/^Failed to launch certificate installer: .*No such file/);
    await view.getByRole("button", { name: "Stop" }).click();
  });
});
