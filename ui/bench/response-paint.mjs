// Benchmark of the response viewer's paint (not part of the tests). Run from ui/:
//   node bench/response-paint.mjs
// A response record with a 1 KB, a 300 KB (the colouring limit) and a 3 MB JSON body is handed to
// the real ResponseViewer in Chromium; the time runs until the body is painted. In the same run,
// the same parsed value written by JSON.stringify into a bare <pre> is the floor.
import { harnessHtml, launchChromium, median, servePage } from "./support.mjs";

const SIZES = [
  { name: "1 KB", mode: "Pretty", bytes: 1024, runs: 30, goal: (ms, floor) => ms < 50 && ms <= 2 * floor, goalText: "under 50 ms and within 2× the floor" },
  { name: "300 KB", mode: "Pretty", bytes: 300 * 1024, runs: 10, goal: null },
  { name: "3 MB", mode: "Pretty", bytes: 3 * 1024 * 1024, runs: 8, goal: (ms) => ms < 500, goalText: "under 500 ms" },
  // The body as it came: minified JSON is one long line, wrapped.
  { name: "3 MB", mode: "Raw", bytes: 3 * 1024 * 1024, runs: 8, goal: (ms) => ms < 500, goalText: "under 500 ms" },
];

const HARNESS_HTML = harnessHtml("response paint bench", '<pre id="floor"></pre>');

// The page: the viewer in a fixed frame, a bare <pre> beside it, and the two timed paths.
const HARNESS_MAIN = `
import { createRoot } from "react-dom/client";
import { useState } from "react";
import { ResponseViewer } from "@/features/response-viewer";
import { TooltipProvider } from "@/ui";
import "@/ui/global.css";

let show = () => {};
function Bench() {
  const [response, setResponse] = useState(null);
  show = setResponse;
  return <div style={{ height: "600px" }}><ResponseViewer response={response} testResults={[]} streamEvents={[]} loading={false} /></div>;
}
createRoot(document.getElementById("root")).render(<TooltipProvider><Bench /></TooltipProvider>);

/** One frame painted: the callback of the next frame, then a task after its paint. */
const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

function jsonBody(bytes) {
  const items = [];
  let length = 2;
  for (let i = 0; length < bytes; i++) {
    const item = { id: i, name: "item " + i, price: i * 1.25, active: i % 2 === 0, tags: ["a", "b"], owner: null };
    length += JSON.stringify(item).length + 1;
    items.push(item);
  }
  return JSON.stringify(items).slice(0, Math.max(bytes, 2)).replace(/,?[^,]*$/, "]");
}

window.__bench = {
  async prepare(bytes) {
    let body = jsonBody(bytes);
    try { JSON.parse(body); } catch { body = JSON.stringify(JSON.parse(body.slice(0, body.lastIndexOf("},") + 1) + "]")); }
    window.__body = body;
    return body.length;
  },
  record() {
    const body = window.__body;
    return { status: 200, statusText: "OK", time: 5, size: body.length, headers: { "content-type": "application/json" }, body, isJson: true,
      error: null, setCookies: [], url: "http://127.0.0.1/", data: JSON.parse(body), rawBody: body };
  },
  /** Picks a body mode by its radio, as the user does; it stays for the next responses. */
  async mode(name) {
    show(window.__bench.record());
    while (!document.querySelector('[role="radio"]')) await painted();
    [...document.querySelectorAll('[role="radio"]')].find((radio) => radio.textContent === name).click();
    await painted();
  },
  async viewer() {
    show(null);
    await painted();
    const record = window.__bench.record();
    const start = performance.now();
    show(record);
    while (!document.querySelector("[data-code-block]")?.textContent) await painted();
    await painted();
    return performance.now() - start;
  },
  async floor() {
    const pre = document.getElementById("floor");
    pre.textContent = "";
    await painted();
    const record = window.__bench.record();
    const start = performance.now();
    pre.textContent = JSON.stringify(record.data, null, 2);
    await painted();
    return performance.now() - start;
  },
};
document.title = "ready";
`;

async function main() {
  const served = await servePage("response-paint", HARNESS_HTML, HARNESS_MAIN);
  const browser = await launchChromium();
  let failed = false;
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(served.url);
    await page.waitForFunction(() => document.title === "ready");
    console.log("body            viewer median (max)      floor median   ratio   goal");
    for (const size of SIZES) {
      const length = await page.evaluate((bytes) => window.__bench.prepare(bytes), size.bytes);
      await page.evaluate((mode) => window.__bench.mode(mode), size.mode);
      const viewer = [];
      const floor = [];
      await page.evaluate(() => window.__bench.viewer());
      await page.evaluate(() => window.__bench.floor());
      for (let run = 0; run < size.runs; run++) {
        viewer.push(await page.evaluate(() => window.__bench.viewer()));
        floor.push(await page.evaluate(() => window.__bench.floor()));
      }
      const v = median(viewer);
      const f = median(floor);
      const met = size.goal ? (size.goal(v, f) ? `met (${size.goalText})` : `MISSED (${size.goalText})`) : "-";
      if (size.goal && !size.goal(v, f)) failed = true;
      console.log(
        `${`${size.name} ${size.mode}`.padEnd(15)} ${`${v.toFixed(1)} ms (${Math.max(...viewer).toFixed(1)})`.padEnd(24)} ${`${f.toFixed(1)} ms`.padEnd(14)} ${(v / f).toFixed(2).padEnd(7)} ${met}   [${length} characters]`,
      );
    }
  } finally {
    await browser.close();
    await served.close();
  }
  process.exitCode = failed ? 1 : 0;
}

await main();
