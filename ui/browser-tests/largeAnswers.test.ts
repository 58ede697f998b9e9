// Large answers and fast typing in the workbench, in real Chromium against `quorvelin --serve` and
// a local server: a JSON answer of megabytes is taken in while the page keeps drawing, its
// memory stays that of the latest answer and is given back when the tab closes, and a URL typed
// at 50 keys a second then sent at once goes out whole.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { continueAsGuest, typeUrl, useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";
import { useLocalServer } from "./localServer";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const MB = 1024 * 1024;
// Large enough that parsing it on the page's thread held the page for well over a second.
const largeJson = (bytes: number) => {
  const items: string[] = [];
  let length = 2;
  for (let i = 0; length < bytes; i++) {
    const item = JSON.stringify({ id: i, name: `item ${i}`, price: i * 1.25, active: i % 2 === 0, tags: ["a", "b"] });
    items.push(item);
    length += item.length + 1;
  }
  return `[${items.join(",")}]`;
};
const LARGE_MB = 24;
const LARGE_JSON = largeJson(LARGE_MB * MB);

/** Answers /large with the large JSON body and anything else with a small one; keeps each address asked for. */
const received: string[] = [];
const localServer = () =>
  createServer((request, response) => {
    received.push(request.url ?? "");
    response.setHeader("Content-Type", "application/json");
    response.end(new URL(request.url ?? "/", "http://local").pathname === "/large" ? LARGE_JSON : '{"ok":true}');
  });

// In the page: the longest stretch without a drawn frame since the watch began.
const WATCH_FRAMES = () => {
  const watch = { longest: 0, last: performance.now(), running: true };
  (window as unknown as { __frames: typeof watch }).__frames = watch;
  const tick = (now: number) => {
    watch.longest = Math.max(watch.longest, now - watch.last);
    watch.last = now;
    if (watch.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};

describe.skipIf(env === null)("large answers and fast typing in Chromium", () => {
  let context: BrowserContext;
  let page: Page;
  const local = useLocalServer(localServer);
  const pages = useDevPages(() => env!, "/", continueAsGuest, { width: 1400, height: 900, acceptDownloads: true, timeout: 30_000 });
  beforeEach(() => {
    ({ context, page } = pages);
  });
  const setUrl = (url: string) => typeUrl(page, url);

  /** The page's script heap after a full collection, in MB. */
  const heap = async () => {
    const cdp = await context.newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    await cdp.detach();
    return usedSize / MB;
  };

  /** The sizes, in MB, of the strings of at least `mb` MB the page's script heap holds once collected. */
  const largeStrings = async (mb: number) => {
    const cdp = await context.newCDPSession(page);
    const chunks: string[] = [];
    cdp.on("HeapProfiler.addHeapSnapshotChunk", ({ chunk }) => chunks.push(chunk));
    await cdp.send("HeapProfiler.collectGarbage");
    await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
    await cdp.detach();
    const { snapshot, nodes } = JSON.parse(chunks.join("")) as { snapshot: { meta: { node_fields: string[]; node_types: [string[]] } }; nodes: number[] };
    const { node_fields: fields, node_types: [types] } = snapshot.meta;
    const [type, size] = [fields.indexOf("type"), fields.indexOf("self_size")];
    const strings = new Set(["string", "concatenated string", "sliced string"].map((name) => types.indexOf(name)));
    const sizes: number[] = [];
    for (let node = 0; node < nodes.length; node += fields.length) {
      if (strings.has(nodes[node + type]) && nodes[node + size] >= mb * MB) sizes.push(Math.round(nodes[node + size] / MB));
    }
    return sizes;
  };

  const sendLarge = async () => {
    await page.evaluate(WATCH_FRAMES);
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByTitle("Response time").waitFor();
    // The Pretty text, re-indented, begins to show.
    await page.locator("[data-code-block]").filter({ hasText: '"id": 0' }).waitFor();
    return page.evaluate(() => {
      const watch = (window as unknown as { __frames: { longest: number; running: boolean } }).__frames;
      watch.running = false;
      return watch.longest;
    });
  };

  it("a 24 MB JSON answer is taken in while the page keeps drawing, downloads whole, and its memory goes with its tab", async () => {
    // What one parse of the body costs the page's thread on this machine now. Taken in on that
    // thread, the answer stopped the frames for five times that and more; off it, what is left
    // are copies. (The speed goal itself is the benchmark's.)
    const parseMs = await page.evaluate(`(() => {
      const text = (${largeJson.toString()})(${LARGE_MB * MB});
      const start = performance.now();
      JSON.parse(text);
      return performance.now() - start;
    })()`);
    await setUrl(`${local.base}/large`);
    expect(await sendLarge()).toBeLessThan(2.5 * (parseMs as number));
    expect(await page.getByRole("note").textContent()).toMatch(/^Large response \(\d+\.\d MB\)\. Syntax highlighting is off\. Showing the first 3 MB/);

    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Download response" }).click()]);
    expect(readFileSync((await download.path())!, "utf8") === LARGE_JSON).toBe(true);

    // What the page keeps is bounded: once sent again, a further send adds no answer's memory.
    await sendLarge();
    const second = await heap();
    await sendLarge();
    expect((await heap()) - second).toBeLessThan(LARGE_MB / 2);
    // Of the three answers' bodies, the page holds the latest alone, once.
    expect(await largeStrings(LARGE_MB / 2)).toEqual([LARGE_MB]);

    await page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().hover();
    await page.getByRole("button", { name: "Close New Request" }).click();
    await page.getByRole("button", { name: "Close without Saving" }).click();
    await page.getByText("A precise HTTP client for developers.").waitFor();
    // Closing the tab gives back what its answer held.
    expect(await heap()).toBeLessThan(second - LARGE_MB);
  }, 180_000);

  it("a URL typed at 50 keys a second and sent 0.3 s later goes out with every key", async () => {
    const path = "/hello?trace=on&user=someone&page=2&filter=active&sort=name";
    await setUrl(local.base);
    await page.keyboard.type(path, { delay: 20 });
    await page.waitForTimeout(300);
    await page.keyboard.press("Control+Enter");
    await page.getByTitle("Response time").waitFor();
    expect(received.at(-1)).toBe(path);
    expect(await page.getByLabel("Request URL").inputValue()).toBe(`${local.base}${path}`);
  });
});
