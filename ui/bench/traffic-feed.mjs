// Benchmark of the Traffic view's live feed (not part of the tests). Run from ui/:
//   node bench/traffic-feed.mjs
// 2,000 sessions go through the real proxy within 10 s while the view is open; then the feed is
// filled to 50,000 summaries. The same numbers of rows are appended to a bare virtualised list in
// the same run, as the baseline. Prints frames over 50 ms, the time from a session's end (its
// response read by the client) to its row on screen, and the page's heap.
import { Agent, createServer, request } from "node:http";
import { createServer as createNetServer } from "node:net";
import { chromium } from "playwright-core";
import { buildPage, frameProbeSource, harnessHtml, heapMegabytes, routeFolder, startBackEnd } from "./support.mjs";

const BURST = 2_000;
const BURST_SECONDS = 10;
const FILL = 50_000;

const HARNESS_HTML = harnessHtml("traffic feed bench");

// The page: the real TrafficView under its provider, or a bare VirtualList fed once per frame.
const HARNESS_MAIN = `
import { createRoot } from "react-dom/client";
import { useEffect, useRef, useState } from "react";
import { moveTokenToSessionStorage } from "@/lib/bridge/bootstrap";
import { TrafficProvider, TrafficView } from "@/features/traffic";
import { VirtualList } from "@/ui";
import "@/ui/global.css";

moveTokenToSessionStorage(window.location, window.history, window.sessionStorage);

${frameProbeSource("seen: new Map(), appended: new Map()")}
// A row counts as on screen once it is drawn with its final status.
new MutationObserver(() => {
  const now = Date.now();
  for (const row of document.querySelectorAll("[data-bench-row]")) {
    const key = row.getAttribute("data-bench-row");
    if (!probe.seen.has(key)) probe.seen.set(key, now);
  }
  for (const row of document.querySelectorAll("[data-session-id]")) {
    const match = /\\/r\\/(\\d+)/.exec(row.textContent ?? "");
    if (match && !probe.seen.has(match[1]) && row.textContent.includes("200")) probe.seen.set(match[1], now);
  }
}).observe(document.body, { subtree: true, childList: true, characterData: true });

function BareList() {
  const [rows, setRows] = useState([]);
  const list = useRef(null);
  useEffect(() => {
    let queue = [];
    let scheduled = false;
    window.__append = (keys) => {
      const now = Date.now();
      for (const key of keys) probe.appended.set(key, now);
      queue.push(...keys);
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(() => {
        scheduled = false;
        const batch = queue;
        queue = [];
        setRows((current) => [...current, ...batch]);
      });
    };
  }, []);
  useEffect(() => {
    if (rows.length > 0) list.current?.scrollToIndex(rows.length - 1, "end");
  }, [rows.length]);
  return (
    <div style={{ height: "100vh" }}>
      <VirtualList ref={list} count={rows.length} estimateSize={28} aria-label="bare"
        getItemKey={(index) => rows[index]}
        renderItem={(index) => <div data-bench-row={rows[index]} style={{ height: 28 }}>GET 127.0.0.1 /r/{rows[index]} 200</div>} />
    </div>
  );
}

const bare = new URLSearchParams(location.search).get("mode") === "bare";
createRoot(document.getElementById("root")).render(
  bare ? <BareList /> : <TrafficProvider><div style={{ height: "100vh" }}><TrafficView /></div></TrafficProvider>,
);
`;

function freePort() {
  return new Promise((done) => {
    const server = createNetServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const percentile = (values, share) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
};

/** Sends requests numbered from..to through the proxy, `perSecond` at most (0: as fast as it goes). */
async function sendThroughProxy({ proxyPort, targetPort, from, to, perSecond, concurrency, ends }) {
  const agent = new Agent({ keepAlive: true, maxSockets: concurrency });
  let next = from;
  const started = Date.now();
  const one = (n) =>
    new Promise((done) => {
      const call = request({ host: "127.0.0.1", port: proxyPort, agent, path: `http://127.0.0.1:${targetPort}/r/${n}` }, (response) => {
        response.resume();
        response.on("end", () => {
          ends?.set(String(n), Date.now());
          done();
        });
      });
      call.on("error", () => done());
      call.end();
    });
  const worker = async () => {
    while (next <= to) {
      const n = next++;
      if (perSecond > 0) {
        const due = started + ((n - from) * 1000) / perSecond;
        const wait = due - Date.now();
        if (wait > 0) await new Promise((done) => setTimeout(done, wait));
      }
      await one(n);
    }
  };
  await Promise.all(Array.from({ length: concurrency }, worker));
  agent.destroy();
  return Date.now() - started;
}

async function frameStats(page) {
  return page.evaluate(() => {
    const frames = window.__probe.frames;
    return { frames: frames.length, over50: frames.filter((ms) => ms > 50).length, worst: Math.max(0, ...frames), at: frames.map((ms, i) => [i, Math.round(ms)]).filter(([, ms]) => ms > 50) };
  });
}

async function main() {
  const { outDir, remove } = await buildPage("traffic-feed", HARNESS_HTML, HARNESS_MAIN);

  const target = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(`{"path":"${req.url}"}`);
  });
  const targetPort = await new Promise((done) => target.listen(0, "127.0.0.1", () => done(target.address().port)));
  const backEnd = await startBackEnd();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-features=LocalNetworkAccessChecks", "--enable-precise-memory-info"],
  });

  const open = async (mode) => {
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    await routeFolder(context, backEnd.origin, outDir);
    const page = await context.newPage();
    await page.goto(backEnd.entry(`/?mode=${mode}`));
    return page;
  };

  const results = {};
  try {
    // The Traffic view with the real proxy.
    const page = await open("traffic");
    const proxyPort = await freePort();
    await page.getByRole("spinbutton").fill(String(proxyPort));
    await page.getByRole("button", { name: "Start" }).click();
    await page.getByText("Running").waitFor();
    const ends = new Map();
    await page.evaluate(() => (window.__probe.watching = true));
    const burstMs = await sendThroughProxy({ proxyPort, targetPort, from: 1, to: BURST, perSecond: BURST / BURST_SECONDS, concurrency: 16, ends });
    await page.waitForTimeout(500);
    await page.evaluate(() => (window.__probe.watching = false));
    const seen = new Map(await page.evaluate(() => [...window.__probe.seen]));
    const latencies = [...ends].filter(([key]) => seen.has(key)).map(([key, end]) => seen.get(key) - end);
    results.traffic = { sent: BURST, burstMs, ...(await frameStats(page)), rowsSeen: latencies.length, median: percentile(latencies, 0.5), p99: percentile(latencies, 0.99) };
    const fillStarted = Date.now();
    await sendThroughProxy({ proxyPort, targetPort, from: BURST + 1, to: FILL, perSecond: 0, concurrency: 32 });
    await page.getByText(`${FILL} shown`, { exact: true }).waitFor({ timeout: 60_000 });
    results.traffic.fillSeconds = (Date.now() - fillStarted) / 1000;
    results.traffic.heapMB = await heapMegabytes(page);
    await page.context().close();

    // The bare list: the same rows at the same pace.
    const bare = await open("bare");
    await bare.evaluate(() => (window.__probe.watching = true));
    const started = Date.now();
    for (let n = 1; n <= BURST; n++) {
      const due = started + ((n - 1) * 1000 * BURST_SECONDS) / BURST;
      const wait = due - Date.now();
      if (wait > 0) await new Promise((done) => setTimeout(done, wait));
      await bare.evaluate((key) => window.__append([key]), String(n));
    }
    await bare.waitForTimeout(500);
    await bare.evaluate(() => (window.__probe.watching = false));
    const bareLatencies = await bare.evaluate(() => [...window.__probe.appended].filter(([key]) => window.__probe.seen.has(key)).map(([key, at]) => window.__probe.seen.get(key) - at));
    results.bare = { sent: BURST, ...(await frameStats(bare)), rowsSeen: bareLatencies.length, median: percentile(bareLatencies, 0.5), p99: percentile(bareLatencies, 0.99) };
    await bare.evaluate((count) => {
      const keys = [];
      for (let n = 2001; n <= count; n++) keys.push(String(n));
      window.__append(keys);
    }, FILL);
    await bare.waitForTimeout(1000);
    results.bare.heapMB = await heapMegabytes(bare);
  } finally {
    await browser.close();
    await backEnd.stop();
    target.close();
    remove();
  }

  const line = (name, r) =>
    `${name.padEnd(13)} frames ${String(r.frames).padStart(5)}  over 50 ms ${String(r.over50).padStart(3)}  worst ${r.worst.toFixed(0).padStart(4)} ms  ` +
    `end→row median ${r.median.toFixed(0).padStart(4)} ms  p99 ${r.p99.toFixed(0).padStart(4)} ms  (rows seen ${r.rowsSeen}/${r.sent})  heap at ${FILL} ${r.heapMB.toFixed(1)} MB`;
  console.log(`${BURST} sessions in ${BURST_SECONDS} s (sent in ${(results.traffic.burstMs / 1000).toFixed(1)} s through the proxy); ${FILL} summaries filled in ${results.traffic.fillSeconds.toFixed(1)} s`);
  console.log(line("traffic view", results.traffic));
  console.log(line("bare list", results.bare));
  if (process.env.BENCH_DEBUG) console.log(JSON.stringify(results.traffic.at), JSON.stringify(results.bare.at));
  console.log(`ratios (traffic / bare): end→row median ${(results.traffic.median / Math.max(1, results.bare.median)).toFixed(2)}, p99 ${(results.traffic.p99 / Math.max(1, results.bare.p99)).toFixed(2)}, heap ${(results.traffic.heapMB / results.bare.heapMB).toFixed(2)}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
