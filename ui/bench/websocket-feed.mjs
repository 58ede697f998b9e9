// Benchmark of the WebSocket panel under a fast server (not part of the tests). Run from ui/:
//   node bench/websocket-feed.mjs
// A local server pushes 5,000 text messages a second for 10 s to a tab's connection through the
// real back end while its panel is on screen. Beside it, in the same run: a bare page that counts
// the same stream from the browser's own WebSocket, and the connection store alone (the back end's
// road without the panel drawing it). Prints messages received per second by each page, frames
// over 50 ms, and the heap at the end (the panel's log keeps only its newest entries).
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { chromium } from "playwright-core";
import { buildPage, frameProbeSource, harnessHtml, heapMegabytes, routeFolder, startBackEnd } from "./support.mjs";

const PER_SECOND = 5_000;
const SECONDS = 10;
const TICK_MS = 10;

const HARNESS_HTML = harnessHtml("websocket feed bench");

// The page: the real panel on the application's connection store, the store alone, or a bare counter.
const HARNESS_MAIN = `
import { createRoot } from "react-dom/client";
import { moveTokenToSessionStorage } from "@/lib/bridge/bootstrap";
import { connections, WebSocketPanel } from "@/features/websocket";
import "@/ui/global.css";

moveTokenToSessionStorage(window.location, window.history, window.sessionStorage);

${frameProbeSource("received: 0, perSecond: []")}
setInterval(() => { if (probe.watching) probe.perSecond.push(probe.received); }, 1000);

const params = new URLSearchParams(location.search);
const target = params.get("target");
if (params.get("mode") === "bare") {
  window.__start = () => {
    const socket = new WebSocket(target);
    socket.onmessage = () => { probe.received++; };
  };
  createRoot(document.getElementById("root")).render(<div>bare</div>);
} else {
  // Received messages are the log's new "message" entries, counted by sequence as they land.
  let lastSeq = 0;
  connections.store.subscribe((state) => {
    const log = state.connections.bench?.log ?? [];
    for (let i = log.length - 1; i >= 0 && log[i].seq > lastSeq; i--) if (log[i].kind === "message") probe.received++;
    if (log.length > 0) lastSeq = log[log.length - 1].seq;
  });
  window.__start = () => connections.connect("bench", target, []);
  createRoot(document.getElementById("root")).render(params.get("mode") === "store" ? <div>store</div> : <div style={{ height: "100vh" }}><WebSocketPanel connectionId="bench" /></div>);
}
`;

/** One unmasked server text frame. */
function textFrame(text) {
  const payload = Buffer.from(text);
  const head = payload.length < 126 ? Buffer.from([0x81, payload.length]) : Buffer.from([0x81, 126, payload.length >> 8, payload.length & 0xff]);
  return Buffer.concat([head, payload]);
}

/** A server that, to each client, pushes PER_SECOND messages a second for SECONDS, in ticks. */
function startPushServer() {
  const server = createServer((_request, response) => response.writeHead(426).end());
  server.on("upgrade", (request, socket) => {
    const accept = createHash("sha1").update(`${request.headers["sec-websocket-key"]}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.on("error", () => {});
    socket.on("data", () => {});
    const started = Date.now();
    let sent = 0;
    const timer = setInterval(() => {
      const due = Math.min(PER_SECOND * SECONDS, Math.floor(((Date.now() - started) * PER_SECOND) / 1000));
      const frames = [];
      for (; sent < due; sent++) frames.push(textFrame(JSON.stringify({ n: sent, at: Date.now(), price: 100 + (sent % 97) / 10, symbol: "QRV" })));
      if (frames.length > 0) socket.write(Buffer.concat(frames));
      if (sent >= PER_SECOND * SECONDS) clearInterval(timer);
    }, TICK_MS);
    socket.on("close", () => clearInterval(timer));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done({ server, url: `ws://127.0.0.1:${server.address().port}/feed` })));
}

async function measure(browser, backEnd, outDir, mode, target) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await routeFolder(context, backEnd.origin, outDir);
  const page = await context.newPage();
  await page.goto(backEnd.entry(`/?mode=${mode}&target=${encodeURIComponent(target)}`));
  await page.waitForFunction(() => typeof window.__start === "function");
  await page.evaluate(() => {
    window.__probe.watching = true;
    window.__start();
  });
  await page.waitForTimeout(SECONDS * 1000 + 1500);
  const result = await page.evaluate(() => {
    const { frames, received, perSecond } = window.__probe;
    window.__probe.watching = false;
    const rates = perSecond.map((total, i) => total - (perSecond[i - 1] ?? 0));
    return { received, rates, over50: frames.filter((ms) => ms > 50).length, worst: Math.max(0, ...frames) };
  });
  result.heapMB = await heapMegabytes(page);
  await context.close();
  return result;
}

async function main() {
  const { outDir, remove } = await buildPage("websocket-feed", HARNESS_HTML, HARNESS_MAIN);
  const push = await startPushServer();
  const backEnd = await startBackEnd();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-features=LocalNetworkAccessChecks"],
  });
  const results = {};
  try {
    results.panel = await measure(browser, backEnd, outDir, "panel", push.url);
    results.bare = await measure(browser, backEnd, outDir, "bare", push.url);
    results.store = await measure(browser, backEnd, outDir, "store", push.url);
  } finally {
    await browser.close();
    await backEnd.stop();
    push.server.close();
    remove();
  }
  const total = PER_SECOND * SECONDS;
  const line = (name, r) => {
    const steady = r.rates.slice(1, SECONDS);
    const low = Math.min(...steady);
    return `${name.padEnd(10)} received ${String(r.received).padStart(6)}/${total}  per second: lowest ${String(low).padStart(5)}, ` +
      `mean ${(r.received / SECONDS).toFixed(0).padStart(5)}  frames over 50 ms ${String(r.over50).padStart(3)} (worst ${r.worst.toFixed(0)} ms)  heap ${r.heapMB.toFixed(1)} MB`;
  };
  console.log(`${PER_SECOND} messages/s for ${SECONDS} s from a local server`);
  console.log(line("panel", results.panel));
  console.log(line("bare page", results.bare));
  console.log(line("store", results.store));
  console.log(`panel / bare: received ${(results.panel.received / Math.max(1, results.bare.received)).toFixed(2)}, heap ${(results.panel.heapMB / results.bare.heapMB).toFixed(1)}x`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
