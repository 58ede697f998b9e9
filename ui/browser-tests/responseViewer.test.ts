// The response viewer in real Chromium, on the gallery's fixed records and in the workbench
// against a local server: a previewed page stays shut in its frame, bodies of megabytes on one line
// are drawn (cut at 3 MB and uncoloured) wrapped or not, to their end, while Copy gives all of
// them, and an event stream shows live and then on its tab.
import { createServer, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { drawnText, numberedLine, scrolledToEnd, textPixels } from "./codeView";
import { continueAsGuest, typeUrl, useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";

/** A previewed page that tries to reach the application around it and writes what it could. */
const HOSTILE_PAGE = `<!doctype html><html><body><pre id="report">running…</pre><script>
const report = {};
const attempt = (name, action) => { try { report[name] = String(action()); } catch (error) { report[name] = "blocked: " + error.name; } };
attempt("parentDocument", () => window.parent.document.title);
attempt("parentStorage", () => window.parent.sessionStorage.getItem("quorvelin_ipc_token"));
attempt("topLocation", () => window.top.location.href);
const socket = new WebSocket(new URL("/ipc", document.baseURI).href.replace(/^http/, "ws"));
socket.onopen = () => socket.send(JSON.stringify({ token: "0".repeat(64) }));
socket.onmessage = (event) => { report.socket = "answered: " + event.data; };
socket.onclose = () => { report.socket = report.socket || "closed"; document.getElementById("report").textContent = JSON.stringify(report); };
</script></body></html>`;
const ONE_LINE_BODY = numberedLine(2.3 * 1024 * 1024, " END");
const LARGE_BODY = numberedLine(4 * 1024 * 1024, "END");
const DISPLAY_LIMIT = 3_000_000;
const STREAMED_EVENTS = 15;

function streamEvents(response: ServerResponse): void {
  response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
  let sent = 0;
  const timer = setInterval(() => {
    sent++;
    response.write(`id: ${sent}\ndata: {"n":${sent}}\n\n`);
    if (sent === STREAMED_EVENTS) {
      clearInterval(timer);
      response.end();
    }
  }, 100);
  response.on("close", () => clearInterval(timer));
}

// Answers the workbench's requests, and the update check with nothing to offer, so no lookup
// leaves the machine.
const local = createServer((request, response) => {
  const path = new URL(request.url ?? "/", "http://local").pathname;
  if (path === "/hostile") return void response.writeHead(200, { "Content-Type": "text/html" }).end(HOSTILE_PAGE);
  if (path === "/one-line") return void response.writeHead(200, { "Content-Type": "text/plain" }).end(ONE_LINE_BODY);
  if (path === "/large") return void response.writeHead(200, { "Content-Type": "text/plain" }).end(LARGE_BODY);
  if (path === "/events") return streamEvents(response);
  if (path === "/json") return void response.writeHead(200, { "Content-Type": "application/json" }).end('{"plain":true}');
  response.writeHead(204).end();
});
await new Promise<void>((done) => local.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${(local.address() as AddressInfo).port}`;

const started = await startBrowserEnvironment({ backEndEnv: { QUORVELIN_UPDATE_ENDPOINT: `${base}/latest.json` } });
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

describe.skipIf(env === null)("the response viewer in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
  });

  beforeEach(async () => {
    await context?.close();
    context = await env!.browser.newContext({ viewport: { width: 1400, height: 1000 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: env!.origin });
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    await page.goto(env!.entry("/dev/gallery"));
    await viewer().waitFor();
  });

  const viewer = (): Locator => page.getByTestId("response-viewer-frame");
  const fixture = (name: string) => page.getByRole("group", { name: "Response fixtures" }).getByRole("button", { name, exact: true });
  const shot = async (name: string, target: Locator = viewer()) => {
    if (SHOTS) await target.screenshot({ path: `${SHOTS}/${name}.png` });
  };

  it("a previewed page reaches neither the application around it nor the bridge", async () => {
    await fixture("Hostile HTML").click();
    await shot("hostile-pretty");
    expect(await viewer().locator("img").count()).toBe(0);
    await viewer().getByRole("radio", { name: "Preview" }).click();
    const frame = viewer().locator('iframe[title="Preview"]');
    expect(await frame.getAttribute("sandbox")).toBe("allow-scripts");
    const report = frame.contentFrame().locator("#report");
    await report.filter({ hasText: '"socket"' }).waitFor();
    const seen = JSON.parse((await report.textContent())!);
    await shot("hostile-preview");
    expect(seen).toMatchObject({
      parentDocument: expect.stringMatching(/^blocked/),
      parentStorage: expect.stringMatching(/^blocked/),
      ownStorage: expect.stringMatching(/^blocked/),
      parentBridge: expect.stringMatching(/^blocked/),
      shellHandler: "undefined",
    });
    expect(seen.socket).not.toMatch(/ready/);
    expect(new URL(page.url()).pathname).toBe("/dev/gallery");
    expect(await page.title()).not.toBe("img ran");
    // The application's own bridge still answers after the frame's attempts.
    expect(await page.evaluate(() => window.sessionStorage.getItem("quorvelin_ipc_token"))).toMatch(/^[0-9a-f]{64}$/);
  });

  it("a 4 MB body shows its first 3 MB uncoloured with both notices, and Copy gives all of it", async () => {
    await fixture("4 MB body").click();
    const notice = viewer().getByRole("note");
    await notice.waitFor();
    expect(await notice.textContent()).toBe(
      "Large response (4.0 MB). Syntax highlighting is off. Showing the first 3 MB — use Copy or Download for the full body.",
    );
    expect(await viewer().locator("[data-code-block] span").count()).toBe(0);
    await expect.poll(() => drawnText(viewer())).toMatch(/^(\{"index":0,"text":"a large body line of filler text"\}\n){3}/);
    // The gallery's body is 3 MB and more of the same line: the last line shown is cut at the limit.
    await expect.poll(() => scrolledToEnd(viewer())).toMatch(/filler text"\}\n\{"index":0,"text":"a large bod$/);
    await shot("large-body");

    await viewer().getByRole("button", { name: "Copy to Clipboard" }).click();
    await viewer().locator("[data-copied]").waitFor();
    const copied = await page.evaluate(async () => {
      const text = await navigator.clipboard.readText();
      return { length: text.length, end: text.slice(-3) };
    });
    expect(copied).toEqual({ length: 4 * 1024 * 1024, end: "END" });
  });

  it("a live list follows new events at its end, stops when scrolled up and follows again at the end", async () => {
    const live = page.getByTestId("live-events");
    const scroller = live.getByRole("listbox", { name: "Events" });
    const count = async () => Number((await live.getByText(/^\d+ eventos$/).textContent())!.split(" ")[0]);
    const distanceFromEnd = () => scroller.evaluate((element) => element.scrollHeight - element.scrollTop - element.clientHeight);
    const grown = async (beyond: number) => expect.poll(count, { timeout: 5_000 }).toBeGreaterThan(beyond);

    await grown(60);
    await expect.poll(distanceFromEnd).toBeLessThanOrEqual(24);
    await live.getByText("recebendo…").waitFor();

    await scroller.hover();
    await page.mouse.wheel(0, -100_000);
    // Near the top: rows measured there may shift it by a few rows, never back to the end.
    const nearTop = () => scroller.evaluate((element) => element.scrollTop < 600);
    await expect.poll(nearTop).toBe(true);
    await grown((await count()) + 20);
    expect(await nearTop()).toBe(true);

    // Back to the end by wheel (again if rows arrived while it scrolled), then it follows by itself.
    await expect.poll(async () => (await page.mouse.wheel(0, 1_000_000), distanceFromEnd())).toBeLessThanOrEqual(24);
    await grown((await count()) + 20);
    await expect.poll(distanceFromEnd).toBeLessThanOrEqual(24);
  });

  // Screenshots of every state for a person to look at: QUORVELIN_SCREENSHOTS=<folder>.
  it.skipIf(!SHOTS)("shows every fixture", async () => {
    for (const name of ["200 JSON", "404 JSON", "Cancelled", "Network error", "Cookies", "XML", "Image", "Event stream", "Sending", "No response"]) {
      await fixture(name).click();
      await shot(name.replace(/\W+/g, "-").toLowerCase());
    }
    await fixture("200 JSON").click();
    await viewer().getByRole("radio", { name: "Raw" }).click();
    await shot("raw-wrapped");
    await shot("code-viewer", page.getByText("Code viewer").locator("xpath=following-sibling::div[1]"));
    await shot("wrapped-code", page.getByTestId("wrapped-code"));
    await page.getByRole("button", { name: "Add console entries" }).click();
    await page.getByRole("button", { name: "Console", exact: true }).click();
    await page.getByRole("region", { name: "Console" }).waitFor();
    await shot("console", page.getByRole("region", { name: "Console" }));
  });
});

describe.skipIf(env === null)("the response viewer in the workbench", () => {
  let page: Page;
  const pages = useDevPages(() => env!, "/", continueAsGuest, { width: 1400, height: 900, permissions: ["clipboard-read", "clipboard-write"] });
  beforeEach(() => {
    page = pages.page;
  });
  afterAll(async () => {
    local.closeAllConnections();
    await new Promise((done) => local.close(done));
  });

  const send = async (path: string) => {
    await typeUrl(page, `${base}${path}`);
    await page.getByRole("button", { name: "Send" }).click();
  };
  const responseTabs = () => page.getByRole("tablist", { name: "Response" });
  const selectedResponseTab = () => responseTabs().locator('[aria-selected="true"]').textContent();

  it("a previewed HTML response reaches neither the workbench nor the bridge", async () => {
    await send("/hostile");
    await page.getByRole("radio", { name: "Preview" }).click();
    const frame = page.locator('iframe[title="Preview"]');
    expect(await frame.getAttribute("sandbox")).toBe("allow-scripts");
    const report = frame.contentFrame().locator("#report");
    await report.filter({ hasText: '"socket"' }).waitFor();
    const seen = JSON.parse((await report.textContent())!);
    expect(seen.parentDocument).toMatch(/^blocked/);
    expect(seen.parentStorage).toMatch(/^blocked/);
    expect(seen.topLocation).toMatch(/^blocked/);
    expect(seen.socket).toBe("closed");
    // The workbench's own bridge still answers; the body mode stays Preview for the next response.
    await send("/json");
    await page.getByRole("button", { name: "Send" }).waitFor();
    await page.getByRole("radio", { name: "Pretty" }).click();
    await page.getByText('"plain"').waitFor();
  });

  it.each([
    ["a 2.3 MB body on one line", "/one-line", ONE_LINE_BODY, "Large response (2.3 MB). Syntax highlighting is off."],
    [
      "a 4 MB body on one line",
      "/large",
      LARGE_BODY,
      "Large response (4.0 MB). Syntax highlighting is off. Showing the first 3 MB — use Copy or Download for the full body.",
    ],
  ])("%s shows its text in Pretty, unwrapped and wrapped, to the end of what is shown", async (_case, path, body, notice) => {
    await send(path);
    await page.getByText(notice, { exact: true }).waitFor();
    const pane = page.getByRole("tabpanel").filter({ has: page.locator("[data-code-block]") });
    const code = pane.locator(".cm-scroller");
    const shown = body.slice(0, DISPLAY_LIMIT);
    for (const wrapped of [false, true]) {
      if (wrapped) await page.getByRole("button", { name: "Toggle Word Wrap" }).click();
      await expect.poll(() => pane.locator("[data-wrapped]").getAttribute("data-wrapped")).toBe(String(wrapped));
      await code.evaluate((scroller) => scroller.scrollTo(0, 0));
      await expect.poll(() => drawnText(pane)).toMatch(new RegExp(`^${shown.slice(0, 80)}`));
      expect(await textPixels(code)).toBeGreaterThan(500);
      if (SHOTS) await pane.screenshot({ path: `${SHOTS}/workbench${path}-${wrapped ? "wrapped" : "unwrapped"}.png` });
      await expect.poll(() => scrolledToEnd(pane)).toMatch(new RegExp(`${shown.slice(-80)}$`));
      expect(await textPixels(code)).toBeGreaterThan(500);
      if (SHOTS) await pane.screenshot({ path: `${SHOTS}/workbench${path}-${wrapped ? "wrapped" : "unwrapped"}-end.png` });
    }

    await page.getByRole("button", { name: "Copy to Clipboard" }).click();
    await page.locator("[data-copied]").waitFor();
    const copied = await page.evaluate(async () => {
      const text = await navigator.clipboard.readText();
      return { length: text.length, end: text.slice(-3) };
    });
    expect(copied).toEqual({ length: body.length, end: "END" });
  });

  it("an event stream shows live, then on the Events tab; the next plain response opens on Body", async () => {
    await send("/events");
    await page.getByText("recebendo…").waitFor();
    await page.getByText(/^\d+ eventos?$/).waitFor();
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/workbench-live-events.png` });

    await responseTabs().waitFor();
    expect(await selectedResponseTab()).toMatch(new RegExp(`^Events\\s*${STREAMED_EVENTS}$`));
    await page.getByText(`${STREAMED_EVENTS} eventos`).waitFor();
    expect(await page.locator("[data-event-row]").first().textContent()).toContain("id 1");
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/workbench-events-tab.png` });

    await send("/json");
    await page.getByText('"plain"').waitFor();
    expect(await selectedResponseTab()).toBe("Body");
    expect(await responseTabs().getByRole("tab", { name: /Events/ }).count()).toBe(0);
  });

  it("the console panel shows what a send wrote, and Clear and Close work", async () => {
    await send("/json");
    await page.getByText('"plain"').waitFor();
    await page.getByRole("button", { name: "Console" }).click();
    const panel = page.getByRole("region", { name: "Console" });
    await panel.getByText(`Sending GET request to ${base}/json`).waitFor();
    await panel.getByText("Request completed with status 200 OK").waitFor();
    expect(await panel.getByTestId("console-count").textContent()).toBe("2");
    expect((await panel.locator("li").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-tone"))))).toEqual(["info", "success"]);
    expect(await panel.locator("li pre").last().textContent()).toContain(`"url": "${base}/json"`);
    expect((await panel.boundingBox())!.height).toBe(280);
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/workbench-console.png` });

    await panel.getByRole("button", { name: "Clear Console" }).click();
    await panel.getByText("No logs yet. Send a request to see output here.").waitFor();
    await panel.getByRole("button", { name: "Close Console" }).click();
    await panel.waitFor({ state: "detached" });
  });
});
