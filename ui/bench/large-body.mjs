// Benchmark of large response bodies in the real workbench (not part of the tests). Run from ui/:
//   node bench/large-body.mjs
// A guest in the interface built for production, served under the origin of the real back end
// (`quorvelin --serve`), sends to a local server for a 2.3 MB body on one line, a 4 MB JSON body
// (pretty-printed into many lines, cut to 3,000,000 characters) and a 4 MB body on one line.
// For each: Send to painted (the body's text drawn in the Pretty pane) and the longest task
// meanwhile, then the word-wrap switch on and off (to painted, and its longest task), each beside
// the page's own JSON.parse of the same text in the same run. Then a 100 MB JSON answer sent six
// times: time to its status, the longest gap between drawn frames meanwhile, the script heap after
// the first and the sixth send and after its tab is closed.
import { createServer } from "node:http";
import { rmSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { buildInterface, heapMegabytes, jsonBody, launchChromium, median, routeFolder, startBackEnd } from "./support.mjs";

const RUNS = 5;
const PAINT_GOAL_MS = 1000;
const TASK_GOAL_MS = 200;

const HUGE_SENDS = 6;
const HUGE_STATUS_GOAL_MS = 10_000;
const HUGE_GAP_GOAL_MS = 1000;
const HUGE_HEAP_GOAL_MB = 1024;
const HUGE = { path: "/json-100", type: "application/json", text: jsonBody(100 * 1024 * 1024) };

const BODIES = [
  { name: "2.3 MB one line", path: "/one-line-2.3", type: "text/plain", text: jsonBody(2.3 * 1024 * 1024) },
  { name: "4 MB JSON", path: "/json-4", type: "application/json", text: jsonBody(4 * 1024 * 1024) },
  { name: "4 MB one line", path: "/one-line-4", type: "text/plain", text: jsonBody(4 * 1024 * 1024) },
];

function startLocalServer() {
  const server = createServer((request, response) => {
    const body = [...BODIES, HUGE].find(({ path }) => path === new URL(request.url, "http://local").pathname);
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.setHeader("Cache-Control", "no-store");
    if (!body) return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": body.type }).end(body.text);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// In the page, before its own scripts.
const PROBES = () => {
  const probe = {};
  window.__probe = probe;
  const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const sendButton = () => [...document.querySelectorAll("button")].find((button) => button.textContent.replace("⌘↵", "").trim() === "Send");
  // Without line feeds: a drawn view may hold its lines in elements of their own.
  const drawnText = () => (document.querySelector("[data-code-block]")?.textContent ?? "").replaceAll("\n", "");

  /** Runs `act`, waits until `done()` holds and two more frames are painted; gives the time and the longest task meanwhile. */
  const timed = (act, done) =>
    new Promise((finish) => {
      const tasks = [];
      const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map(({ duration }) => duration)));
      observer.observe({ type: "longtask" });
      const start = performance.now();
      act();
      const check = async () => {
        if (!done()) return void requestAnimationFrame(check);
        await painted();
        const ms = performance.now() - start;
        await painted();
        // Long tasks are reported a little late: a pause lets the last ones in.
        await new Promise((wait) => setTimeout(wait, 100));
        observer.takeRecords().forEach(({ duration }) => tasks.push(duration));
        observer.disconnect();
        finish({ ms, longestTask: Math.max(0, ...tasks) });
      };
      requestAnimationFrame(check);
    });

  probe.send = (expectedStart) => {
    const before = document.querySelector("[data-code-block]");
    return timed(
      () => sendButton().click(),
      () => {
        const block = document.querySelector("[data-code-block]");
        return block && block !== before && drawnText().startsWith(expectedStart) && document.querySelector('[title="Response time"]');
      },
    );
  };

  probe.toggleWrap = () => {
    const button = document.querySelector('[aria-label="Toggle Word Wrap"]');
    const want = button.getAttribute("aria-pressed") !== "true";
    return timed(
      () => button.click(),
      () => button.getAttribute("aria-pressed") === String(want) && drawnText().length > 0,
    );
  };

  /** Send to the status shown, and the longest gap between two drawn frames meanwhile. */
  probe.sendHuge = () =>
    new Promise((finish) => {
      const before = document.querySelector('[title="Response time"]');
      const start = performance.now();
      let last = start;
      let longestGap = 0;
      const frame = (now) => {
        longestGap = Math.max(longestGap, now - last);
        last = now;
        const status = document.querySelector('[title="Response time"]');
        if (status && status !== before) finish({ ms: now - start, longestGap });
        else requestAnimationFrame(frame);
      };
      sendButton().click();
      requestAnimationFrame(frame);
    });

  probe.parse = async (url) => {
    const text = await (await fetch(url)).text();
    const start = performance.now();
    JSON.parse(text);
    return performance.now() - start;
  };
};

async function main() {
  const outDir = await buildInterface();
  const local = await startLocalServer();
  const base = `http://127.0.0.1:${local.address().port}`;
  const backEnd = await startBackEnd();
  const browser = await launchChromium({ backEnd: true });
  const results = [];
  let huge;
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    await routeFolder(context, backEnd.origin, outDir);
    await context.addInitScript(PROBES);
    const page = await context.newPage();
    page.setDefaultTimeout(60_000);
    await page.goto(backEnd.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();

    for (const body of BODIES) {
      const url = `${base}${body.path}`;
      await page.getByLabel("Request URL").click();
      await page.keyboard.press("ControlOrMeta+a");
      await page.keyboard.insertText(url);
      const sends = [];
      const wraps = [];
      const parses = [];
      // The Pretty pane's text begins so (a JSON body indented), line feeds left out.
      const start = (body.type === "application/json" ? JSON.stringify(JSON.parse(body.text), null, 2) : body.text).slice(0, 40).replaceAll("\n", "");
      // One first, not counted: the code paths warm up.
      await page.evaluate((text) => window.__probe.send(text), start);
      for (let run = 0; run < RUNS; run++) {
        sends.push(await page.evaluate((text) => window.__probe.send(text), start));
        wraps.push(await page.evaluate(() => window.__probe.toggleWrap()));
        wraps.push(await page.evaluate(() => window.__probe.toggleWrap()));
        parses.push(await page.evaluate((address) => window.__probe.parse(address), url));
      }
      results.push({
        ...body,
        send: median(sends.map(({ ms }) => ms)),
        sendTask: Math.max(...sends.map(({ longestTask }) => longestTask)),
        wrap: median(wraps.map(({ ms }) => ms)),
        wrapTask: Math.max(...wraps.map(({ longestTask }) => longestTask)),
        parse: median(parses),
      });
    }

    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(`${base}${HUGE.path}`);
    const heapBefore = await heapMegabytes(page);
    const sends = [];
    const heaps = [];
    for (let run = 0; run < HUGE_SENDS; run++) {
      sends.push(await page.evaluate(() => window.__probe.sendHuge()));
      // The Pretty text drawn, so the answer is all taken in before the heap is read.
      await page.locator("[data-code-block]").filter({ hasText: '"id": 0' }).waitFor();
      heaps.push(await heapMegabytes(page));
    }
    await page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().hover();
    await page.getByRole("button", { name: "Close New Request" }).click();
    await page.getByRole("button", { name: "Close without Saving" }).click();
    await page.getByText("A precise HTTP client for developers.").waitFor();
    huge = { sends, heaps, heapBefore, heapClosed: await heapMegabytes(page) };
  } finally {
    await browser.close();
    await backEnd.stop();
    local.closeAllConnections();
    local.close();
    rmSync(outDir, { recursive: true, force: true });
  }

  let missed = false;
  const verdict = (met) => {
    if (!met) missed = true;
    return met ? "met" : "MISSED";
  };
  console.log(`Load average ${loadavg().map((n) => n.toFixed(1)).join(" ")} on ${cpus().length} CPUs: figures of a busy machine run long.`);
  console.log(`Medians of ${RUNS} runs; longest task is the worst of them. Goal: painted under ${PAINT_GOAL_MS} ms, no task over ${TASK_GOAL_MS} ms.\n`);
  console.log(`${"body".padEnd(17)}${"Send to painted".padEnd(17)}${"longest task".padEnd(14)}${"wrap toggle".padEnd(13)}${"longest task".padEnd(14)}${"JSON.parse".padEnd(12)}goal`);
  for (const r of results) {
    const met = r.send < PAINT_GOAL_MS && Math.max(r.sendTask, r.wrapTask) <= TASK_GOAL_MS;
    console.log(
      `${r.name.padEnd(17)}${`${r.send.toFixed(0)} ms`.padEnd(17)}${`${r.sendTask.toFixed(0)} ms`.padEnd(14)}${`${r.wrap.toFixed(0)} ms`.padEnd(13)}${`${r.wrapTask.toFixed(0)} ms`.padEnd(14)}${`${r.parse.toFixed(1)} ms`.padEnd(12)}${verdict(met)}   [${r.text.length} characters]`,
    );
  }
  const { sends, heaps, heapBefore, heapClosed } = huge;
  const statusMs = Math.max(...sends.map(({ ms }) => ms));
  const longestGap = Math.max(...sends.map(({ longestGap: gap }) => gap));
  console.log(`\n100 MB JSON answer (${HUGE.text.length} characters), sent ${HUGE_SENDS} times:`);
  console.log(`  Send to status shown  worst ${statusMs.toFixed(0)} ms (median ${median(sends.map(({ ms }) => ms)).toFixed(0)} ms)   goal under ${HUGE_STATUS_GOAL_MS} ms   ${verdict(statusMs < HUGE_STATUS_GOAL_MS)}`);
  console.log(`  longest frame gap     ${longestGap.toFixed(0)} ms   goal under ${HUGE_GAP_GOAL_MS} ms   ${verdict(longestGap < HUGE_GAP_GOAL_MS)}`);
  console.log(`  script heap           ${heapBefore.toFixed(0)} MB before, ${heaps.map((mb) => mb.toFixed(0)).join(" → ")} MB after each send   goal under ${HUGE_HEAP_GOAL_MB} MB   ${verdict(Math.max(...heaps) < HUGE_HEAP_GOAL_MB)}`);
  console.log(`  tab closed            ${heapClosed.toFixed(0)} MB   goal within 50 MB of before   ${verdict(heapClosed < heapBefore + 50)}`);
  process.exitCode = missed ? 1 : 0;
}

await main();
