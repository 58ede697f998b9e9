// Input latency of the code editor over a 1 MB JSON body, of a 2,000-row key-value table and of
// the workbench's URL field (the whole interface, a guest, against the real back end), beside a
// bare CodeMirror view and a bare <textarea>, typed into by Chromium in one run.
// Run from ui/: node bench/input-latency.mjs [characters] [target,target…]   (default 10000, all)
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { chromium } from "playwright-core";
import { build } from "vite";
import { routeFolder, startBackEnd } from "./support.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const characters = Number(process.argv[2] ?? 10_000);
const ROUNDS = 5;
// Frames are drawn as soon as they are ready, so the figures are the page's own work and not the
// wait for a display refresh (a headless browser has no display).
const CHROMIUM_ARGS = ["--no-sandbox", "--no-first-run", "--disable-background-networking", "--disable-gpu-vsync", "--disable-frame-rate-limit"];
const GOAL_MS = 16;
// [page target, label, whether it takes line breaks]
const ALL_TARGETS = [
  ["short-textarea", "<textarea>, 5 chars (floor)", true],
  ["code-editor", "CodeEditor, 1 MB JSON", true],
  ["bare-codemirror", "bare CodeMirror, 1 MB", true],
  // The drawn cursor and selection (needed for multiple selections) on their own.
  ["bare-codemirror-drawn", "bare CM + drawSelection, 1 MB", true],
  ["textarea", "bare <textarea>, 1 MB", true],
  ["key-value-table", "KeyValueTable, 2,000 rows", false],
  // A keystroke re-renders what shows the URL, not the whole workbench.
  ["workbench-url", "workbench URL field", false],
];
const ON_BACK_END = new Set(["workbench-url"]);
const chosen = process.argv[3]?.split(",");
const TARGETS = chosen ? ALL_TARGETS.filter(([target]) => chosen.includes(target)) : ALL_TARGETS;
// Words, references and a line break, so the marks, the completion list and indentation take
// part, and no line grows without end. A one-line field gets a space for the line break.
const PHRASE = "lorem ipsum {{userId}} dolor sit {{apiToken}} amet \n";
const text = PHRASE.repeat(Math.ceil(characters / PHRASE.length)).slice(0, characters);
const oneLine = text.replaceAll("\n", " ");

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".woff": "font/woff" };

async function buildPage() {
  const outDir = mkdtempSync(join(tmpdir(), "quorvelin-bench-"));
  await build({
    configFile: false,
    root: join(here, "input-latency"),
    base: "./",
    mode: "production",
    logLevel: "warn",
    plugins: [react()],
    resolve: { alias: { "@": join(here, "../src") } },
    build: { outDir, emptyOutDir: true, target: "es2022", chunkSizeWarningLimit: 4096 },
  });
  return outDir;
}

function serve(dir) {
  const server = createServer((request, response) => {
    const path = normalize(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    try {
      const body = readFileSync(join(dir, path.startsWith("..") ? "missing" : path));
      response.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

/** Types `chunk` into a fresh page of the target and gives the latencies it recorded. */
async function typeRound(browser, origin, target, chunk, backEnd) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  if (ON_BACK_END.has(target)) {
    await routeFolder(context, backEnd.origin, outDir);
    await page.goto(backEnd.entry(`/?target=${target}`));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
  } else {
    await page.goto(`${origin}/index.html?target=${target}`);
  }
  await page.waitForFunction(() => typeof window.__prepare === "function" && window.__prepare(), null, { timeout: 60_000 });
  await page.keyboard.type(chunk);
  // Let the last frames land before reading.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50))));
  const round = await page.evaluate(() => window.__latency);
  await context.close();
  if (errors.length) throw new Error(`${target}: ${errors.join("; ")}`);
  return round;
}

function summary({ keys, slowEvents }) {
  const sorted = [...keys].sort((a, b) => a - b);
  return { keys: sorted.length, median: percentile(sorted, 50), p95: percentile(sorted, 95), max: sorted.at(-1), slowEvents };
}

const load = () => loadavg().map((n) => n.toFixed(1)).join(" ");
const outDir = await buildPage();
const server = await serve(outDir);
const origin = `http://127.0.0.1:${server.address().port}`;
const backEnd = TARGETS.some(([target]) => ON_BACK_END.has(target)) ? await startBackEnd() : null;
// Pages served under the back end's origin by a route still reach its loopback socket.
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: [...CHROMIUM_ARGS, "--disable-features=LocalNetworkAccessChecks"] });
try {
  console.log(`Typing ${characters} characters (a line break every ${PHRASE.length}) into each target in ${ROUNDS} interleaved rounds (Chromium ${browser.version()}, ` +
    `keydown to the end of the next frame, display refresh wait switched off); load average ${load()} on ${cpus().length} CPUs\n`);
  const samples = Object.fromEntries(TARGETS.map(([target]) => [target, { keys: [], slowEvents: 0 }]));
  const perRound = Math.ceil(characters / ROUNDS);
  for (let round = 0; round < ROUNDS; round++) {
    const chunk = text.slice(round * perRound, (round + 1) * perRound);
    for (const [target, , multiline] of TARGETS) {
      const recorded = await typeRound(browser, origin, target, multiline ? chunk : oneLine.slice(round * perRound, (round + 1) * perRound), backEnd);
      samples[target].keys.push(...recorded.keys);
      samples[target].slowEvents += recorded.slowEvents;
    }
  }
  console.log(`${"target".padEnd(32)}${"keys".padStart(7)}${"median ms".padStart(11)}${"p95 ms".padStart(9)}${"max ms".padStart(9)}${"≥16 ms (Event Timing)".padStart(24)}`);
  const results = {};
  for (const [target, label] of TARGETS) {
    const r = (results[target] = summary(samples[target]));
    console.log(`${label.padEnd(32)}${String(r.keys).padStart(7)}${r.median.toFixed(2).padStart(11)}${r.p95.toFixed(2).padStart(9)}${r.max.toFixed(1).padStart(9)}${String(r.slowEvents).padStart(24)}`);
  }
  console.log("");
  for (const [target, label] of TARGETS.filter(([name]) => name === "code-editor" || name === "key-value-table" || name === "workbench-url")) {
    const { median } = results[target];
    const ratios = ["bare-codemirror", "bare-codemirror-drawn", "textarea"].filter((base) => results[base]).map((base) => `${(median / results[base].median).toFixed(2)}× ${base}`);
    console.log(`${label}: median ${median.toFixed(2)} ms, ${median < GOAL_MS ? "within" : "OVER"} the ${GOAL_MS} ms goal${ratios.length ? `; ${ratios.join(", ")}` : ""}`);
  }
  console.log(`\nload average at the end ${load()}`);
} finally {
  await browser.close();
  await backEnd?.stop();
  server.close();
  rmSync(outDir, { recursive: true, force: true });
}
