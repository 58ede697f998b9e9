// The program's own window beside Chromium on `quorvelin --serve`, in one run (a benchmark, not a
// test). From ui/, after `make build`:   npx vite-node bench/window.ts [--window | --chromium] [--keys]
// Both run on one virtual display whose pixels the benchmark reads. For each: the time to the
// first frame and whether it is dark, and to the sign-in page; a guest sends for a 100 MB JSON
// answer six times (the time to its status, the longest gap between frames while it comes in,
// the page process's memory after the first and the sixth send and 30 s after the tab closed);
// then keys typed into the URL field (as fast as they come: the time a key takes, split into the
// page's input handlers and the layout they cause; at 50 keys a second: the time from each key to
// the frame that shows it, and whether the field keeps up). Each figure is printed beside its goal.
// --keys runs only the start and the keystrokes (a minute instead of ten).
import { spawn } from "node:child_process";
import { closeSync, existsSync, mkdtempSync, openSync, readFileSync, readSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { startCloudStandin, type CloudStandin } from "../../tests/cloud_standin/server.mjs";
import { NEEDED, startDisplay } from "../window-tests/display";
import { PROGRAM, until, userFolders, Window } from "../window-tests/window";

const BODY_MB = 100;
const SENDS = 6;
const SETTLE_MS = 30_000;
const TYPED = "http://127.0.0.1:8080/api/v1/users/12345/orders?status=open&page=2&limit=50";
const KEYS_PER_SECOND = 50;
const LIMITS = { statusMs: 10_000, memoryMb: 1500, keyMs: 1000 / KEYS_PER_SECOND };
const GAP_GOAL_MS = { window: 2000, chromium: 1000 };
const DARK = [0x0b, 0x0b, 0x0c];
const MAGENTA = [0xff, 0x00, 0xff];

type Carrier = "window" | "chromium";
type Figures = Map<string, { value: string; goal: string; met: boolean | null }>;

function note(figures: Figures, name: string, value: number | string, goal = "", met: boolean | null = null) {
  figures.set(name, { value: String(value), goal, met });
}

function bigBody(megabytes: number): string {
  const row = JSON.stringify({ id: 123456, name: "a row of the large answer, ünïcödé ✓", tags: ["x", "y"], price: 12.5 });
  const count = Math.floor((megabytes * 1024 * 1024) / (row.length + 1));
  return `[${Array(count).fill(row).join(",")}]`;
}

function startLocalServer(body: Buffer): Promise<{ server: Server; port: number }> {
  const server = createServer((_, response) => {
    response.writeHead(200, { "Content-Type": "application/json", "Content-Length": body.length });
    response.end(body);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done({ server, port: (server.address() as { port: number }).port })));
}

/** Resident memory of processes, in MB. */
function residentMb(pids: number[]): number {
  let kb = 0;
  for (const pid of pids) {
    try {
      kb += Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    } catch {
      // ended
    }
  }
  return Math.round(kb / 1024);
}

/** When the process started, on performance.now()'s clock (to 10 ms). */
function startedAt(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const ticks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  const uptimeMs = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  return performance.now() - uptimeMs + ticks * 10;
}

/** The virtual screen's pixels, read from the file Xvfb keeps them in (XWD: a big-endian header). */
class Screen {
  private readonly fd: number;
  private readonly header: number;
  private readonly bytesPerLine: number;
  private readonly pixel = Buffer.alloc(4);

  constructor(file: string) {
    this.fd = openSync(file, "r");
    const head = Buffer.alloc(100);
    readSync(this.fd, head, 0, 100, 0);
    this.bytesPerLine = head.readUInt32BE(48);
    this.header = head.readUInt32BE(0) + head.readUInt32BE(76) * 12;
  }

  /** The colour at (x, y) as [r, g, b]. */
  at(x: number, y: number): number[] {
    readSync(this.fd, this.pixel, 0, 4, this.header + y * this.bytesPerLine + x * 4);
    return [this.pixel[2], this.pixel[1], this.pixel[0]];
  }

  close() {
    closeSync(this.fd);
  }
}

const isDark = (rgb: number[]) => rgb.every((channel, index) => Math.abs(channel - DARK[index]) <= 24);

/**
 * Watches points of the screen from now on: the first moment any of them differs from what it
 * showed at the start, and whether any showed a colour that is not dark after that.
 */
function watchFirstFrame(screen: Screen, points: [number, number][]) {
  const before = points.map(([x, y]) => screen.at(x, y).join());
  let first: { at: number; dark: boolean } | null = null;
  let light: { at: number; rgb: number[] } | null = null;
  let watching = true;
  const timer = setInterval(() => {
    if (!watching) return;
    const now = performance.now();
    const colours = points.map(([x, y]) => screen.at(x, y));
    const changed = colours.some((rgb, index) => rgb.join() !== before[index]);
    if (!changed && !first) return;
    const dark = colours.every(isDark);
    first ??= { at: now, dark };
    if (!dark) light ??= { at: now, rgb: colours.find((rgb) => !isDark(rgb))! };
  }, 2);
  return {
    stop: () => {
      watching = false;
      clearInterval(timer);
      return first ? { at: first.at, dark: first.dark && !light, light } : null;
    },
  };
}

// In the page: the longest gap between two frames since the last reset, and the moment the
// response's status was shown again after it went away (a new response, not the last one).
const PROBES = `
  if (!window.__bench) {
    const bench = (window.__bench = { last: performance.now(), longest: 0, clickedAt: 0, statusAt: 0, statusGone: false, keys: [], handlers: [], layouts: [], inputAt: 0 });
    const tick = (now) => { bench.longest = Math.max(bench.longest, now - bench.last); bench.last = now; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    new MutationObserver(() => {
      const status = document.querySelector('[data-tone]');
      if (!status) bench.statusGone = true;
      else if (bench.statusGone && /^200/.test(status.textContent) && !bench.statusAt) bench.statusAt = performance.now();
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
    document.addEventListener('click', (event) => {
      if (event.target.closest && event.target.closest('button')?.textContent?.startsWith('Send')) bench.clickedAt = performance.now();
    }, true);
    // A key's cost: from the key's event to the end of the frame that shows what it typed.
    // Only keys that type: xdotool's Shift for ":" or "?" is a key of its own that shows nothing.
    document.addEventListener('keydown', (event) => {
      if (event.key.length !== 1) return;
      const at = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => bench.keys.push(performance.now() - at), 0));
    }, true);
    // Where a typed key's time goes: the page's handlers of its input event (first on the way down,
    // last on the way up), then the style and layout of what they changed (forced at once, so it
    // is not left to the frame).
    window.addEventListener('input', () => { bench.inputAt = performance.now(); }, true);
    window.addEventListener('input', () => {
      const handled = performance.now();
      bench.handlers.push(handled - bench.inputAt);
      void document.body.offsetHeight;
      bench.layouts.push(performance.now() - handled);
    });
  }
`;
const RESET = "const b = window.__bench; b.longest = 0; b.last = performance.now(); b.clickedAt = 0; b.statusAt = 0; b.statusGone = false;";
const SENT = "const b = window.__bench; if (!b) return { reloaded: true }; return b.statusAt ? { status: b.statusAt - b.clickedAt, gap: b.longest } : null;";
const URL_FIELD = 'input[aria-label="Request URL"]';
const FIELD_HOLDS = `return document.querySelector('${URL_FIELD}')?.value === arguments[0]`;

/** What either carrier offers the measures: scripts in the page, clicks, keys, and its page processes. */
interface Driven {
  run<T>(body: string, ...args: unknown[]): Promise<T>;
  press(name: string | RegExp): Promise<void>;
  fill(text: string): Promise<void>;
  /** Types `text` into the focused field with `delayMs` between keys; resolves when the keys are sent. */
  type(text: string, delayMs: number): Promise<void>;
  pageProcesses(): Promise<number[]>;
  heapMb(): Promise<number | null>;
}

async function sends(carrier: Carrier, driven: Driven, port: number, figures: Figures) {
  await driven.press("Continue as Guest");
  await driven.fill(`http://127.0.0.1:${port}/big`);
  await driven.run(PROBES);
  let longestGap = 0;
  let slowestStatus = 0;
  for (let n = 1; n <= SENDS; n++) {
    await driven.run(RESET);
    await driven.press(/^Send/);
    const sent = await until(`send ${n}`, () => driven.run<{ status: number; gap: number; reloaded?: true } | null>(SENT), 120_000);
    if (sent.reloaded) throw new Error(`the page was loaded again during send ${n}`);
    // Frames drawn just after the status still belong to the answer.
    await new Promise((done) => setTimeout(done, 1000));
    longestGap = Math.max(longestGap, await driven.run<number>("return window.__bench.longest"));
    slowestStatus = Math.max(slowestStatus, sent.status);
    if (n === 1) note(figures, "100 MB: first status (ms)", Math.round(sent.status), `≤ ${LIMITS.statusMs}`, sent.status <= LIMITS.statusMs);
    if (n === 1) note(figures, "memory after 1 send (MB)", residentMb(await driven.pageProcesses()));
  }
  note(figures, `100 MB: slowest of ${SENDS} statuses (ms)`, Math.round(slowestStatus), `≤ ${LIMITS.statusMs}`, slowestStatus <= LIMITS.statusMs);
  note(figures, "100 MB: longest frame gap (ms)", Math.round(longestGap), `≤ ${GAP_GOAL_MS[carrier]}`, longestGap <= GAP_GOAL_MS[carrier]);
  const afterSends = residentMb(await driven.pageProcesses());
  note(figures, `memory after ${SENDS} sends (MB)`, afterSends, `< ${LIMITS.memoryMb}`, afterSends < LIMITS.memoryMb);
  const heap = await driven.heapMb();
  if (heap !== null) note(figures, `JS heap after ${SENDS} sends (MB)`, Math.round(heap));
  await driven.press(/^Close New Request/);
  // The tab's URL was typed, so it asks first.
  await driven.press("Close without Saving");
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const afterClose = residentMb(await driven.pageProcesses());
  const givenBack = afterClose < afterSends / 2 || afterClose < 400;
  note(figures, `memory ${SETTLE_MS / 1000} s after the tab closed (MB)`, afterClose, "given back", givenBack);
}

const medianOf = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

async function typing(driven: Driven, figures: Figures) {
  await driven.press("Open new tab");
  await driven.run(PROBES);
  // What is typed replaces what the new tab's field holds.
  const selectField = `const field = document.querySelector('${URL_FIELD}'); field.focus(); field.select(); const b = window.__bench; b.keys = []; b.handlers = []; b.layouts = [];`;
  await driven.run(selectField);
  // As fast as keys come: the time for all of them, and where a key's time goes.
  let started = performance.now();
  await driven.type(TYPED, 0);
  await until("the typed text", () => driven.run<boolean>(FIELD_HOLDS, TYPED), 60_000);
  const burst = (performance.now() - started) / TYPED.length;
  const { handlers, layouts } = await driven.run<{ handlers: number[]; layouts: number[] }>("return window.__bench");
  note(figures, "key: input handlers, median (ms)", medianOf(handlers).toFixed(1));
  note(figures, "key: style and layout, median (ms)", medianOf(layouts).toFixed(1));
  note(figures, "keys as fast as they come (ms/key)", burst.toFixed(1), `≤ ${LIMITS.keyMs}`, burst <= LIMITS.keyMs);
  // At 50 keys a second: each key's time to the frame that shows it (in a burst that is the queue's
  // wait), and what is still to show once the last key is sent.
  await driven.run(selectField);
  await driven.type(TYPED, 1000 / KEYS_PER_SECOND);
  started = performance.now();
  await until("the typed text", () => driven.run<boolean>(FIELD_HOLDS, TYPED), 60_000);
  const behind = performance.now() - started;
  const costs = (await driven.run<number[]>("return window.__bench.keys")).sort((a, b) => a - b);
  note(figures, `key to its frame at ${KEYS_PER_SECOND} keys/s, median (ms)`, medianOf(costs).toFixed(1));
  note(figures, `key to its frame at ${KEYS_PER_SECOND} keys/s, slowest (ms)`, (costs.at(-1) ?? NaN).toFixed(1));
  note(figures, `behind after ${KEYS_PER_SECOND} keys/s (ms)`, Math.round(behind), `≤ ${Math.round(LIMITS.keyMs * 5)}`, behind <= LIMITS.keyMs * 5);
}

/** The first frame, whether it was dark (and if not, what showed when), and the sign-in page. */
function noteStart(figures: Figures, first: ReturnType<ReturnType<typeof watchFirstFrame>["stop"]>, start: number, signedIn: number) {
  note(figures, "first frame (ms from start)", first ? Math.round(first.at - start) : "not seen");
  note(figures, "first frame", first ? (first.dark ? "dark" : "light") : "not seen", "dark", first?.dark ?? false);
  if (first?.light) note(figures, `light: rgb(${first.light.rgb.join(",")}) at (ms)`, Math.round(first.light.at - start));
  note(figures, "sign-in page (ms from start)", Math.round(signedIn - start));
}

const KEYS_ONLY = process.argv.includes("--keys");

/** What is measured once the sign-in page shows: the sends and then the keys, or the keys alone. */
function measures(carrier: Carrier, driven: Driven, port: number, figures: Figures): (() => Promise<void>)[] {
  const keys = () => typing(driven, figures);
  if (KEYS_ONLY) return [() => driven.press("Continue as Guest"), keys];
  return [() => sends(carrier, driven, port, figures), keys];
}

/** Runs the stages in turn; one that fails is noted among the figures and ends the run of this carrier. */
async function stages(figures: Figures, ...runs: (() => Promise<void>)[]) {
  for (const run of runs) {
    try {
      await run();
    } catch (error) {
      note(figures, "failed", String(error instanceof Error ? error.message : error).slice(0, 160), "", false);
      return;
    }
  }
}

async function windowFigures(screen: Screen, port: number, standin: CloudStandin): Promise<Figures> {
  const folders = userFolders();
  folders.env.QUORVELIN_API_URL = standin.apiUrl;
  folders.env.QUORVELIN_UPDATE_ENDPOINT = `${standin.origin}/__updates/latest.json`;
  const figures: Figures = new Map();
  // The maximised window covers these points of the screen.
  const watch = watchFirstFrame(screen, [
    [30, 300],
    [1250, 500],
    [640, 790],
  ]);
  const window = await Window.open(folders.env);
  try {
    const start = startedAt(window.pid);
    await window.find("button", "Continue as Guest");
    noteStart(figures, watch.stop(), start, performance.now());
    const driven: Driven = {
      run: (body, ...args) => window.session.execute(body, ...args),
      press: (name) => window.press("button", name),
      fill: (text) => window.fill("Request URL", text),
      type: async (text, delayMs) => window.xdotool("type", "--delay", String(delayMs), text),
      pageProcesses: async () => window.webProcesses(),
      heapMb: async () => null,
    };
    await stages(figures, ...measures("window", driven, port, figures));
  } finally {
    watch.stop();
    await window.close();
    folders.remove();
  }
  return figures;
}

/** Chromium's renderer processes, as the browser lists them, with the processor time each took so far (s). */
async function renderers(browser: Browser): Promise<Map<number, number>> {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = (await cdp.send("SystemInfo.getProcessInfo")) as { processInfo: { type: string; id: number; cpuTime: number }[] };
  await cdp.detach();
  return new Map(processInfo.filter((process) => process.type === "renderer").map((process) => [process.id, process.cpuTime]));
}

/**
 * The renderer that runs the page: the one whose processor time grows while the page keeps its
 * thread busy. The browser keeps others beside it (a spare one for the next site, the blank page's),
 * which are not the page's memory.
 */
async function pageRenderer(browser: Browser, page: Page): Promise<number> {
  const before = await renderers(browser);
  await page.evaluate(() => {
    const end = performance.now() + 400;
    while (performance.now() < end);
  });
  const after = await renderers(browser);
  const grown = [...after].map(([pid, time]) => ({ pid, grown: time - (before.get(pid) ?? 0) })).sort((a, b) => b.grown - a.grown);
  if (grown.length === 0) throw new Error("Chromium lists no renderer");
  return grown[0].pid;
}

async function heapMb(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = (await cdp.send("Runtime.getHeapUsage")) as { usedSize: number };
  await cdp.detach();
  return usedSize / 1048576;
}

async function chromiumFigures(screen: Screen, port: number, standin: CloudStandin): Promise<Figures> {
  const folders = userFolders();
  const backEnd = spawn(PROGRAM, ["--serve"], {
    env: { ...process.env, ...folders.env, QUORVELIN_API_URL: standin.apiUrl, QUORVELIN_UPDATE_ENDPOINT: `${standin.origin}/__updates/latest.json` },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let printed = "";
  backEnd.stdout.on("data", (chunk: Buffer) => (printed += chunk.toString()));
  const figures: Figures = new Map();
  let browser: Browser | null = null;
  try {
    const entry = await until("the back end serves", () => /(http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{64})/.exec(printed)?.[1]);
    browser = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      headless: false,
      args: ["--no-sandbox", "--no-first-run", "--disable-background-networking", "--disable-features=LocalNetworkAccessChecks", "--window-position=0,0", "--window-size=1280,800"],
    });
    const page = await browser.newPage({ viewport: null });
    // A colour the page never shows, so that its first frame, whatever it is, shows as a change.
    await page.setContent("<body style='margin:0;background:#ff00ff'></body>");
    const box = await page.evaluate(() => ({ x: window.screenX + (window.outerWidth - window.innerWidth), y: window.screenY + (window.outerHeight - window.innerHeight), width: window.innerWidth, height: window.innerHeight }));
    const points: [number, number][] = [
      [box.x + 20, box.y + Math.round(box.height / 2)],
      [box.x + box.width - 20, box.y + Math.round(box.height * 0.6)],
      [box.x + Math.round(box.width / 2), box.y + box.height - 8],
    ];
    // Watched once the colour is on the screen, so that its own frame is not taken for the page's.
    await until("the stand-in colour on the screen", () => points.every(([x, y]) => screen.at(x, y).join() === MAGENTA.join()), 10_000);
    const watch = watchFirstFrame(screen, points);
    const start = performance.now();
    await page.goto(entry, { waitUntil: "commit" });
    await page.getByRole("button", { name: "Continue as Guest" }).waitFor();
    noteStart(figures, watch.stop(), start, performance.now());
    const driven: Driven = {
      run: (body, ...args) => page.evaluate(([source, given]) => new Function(source as string)(...(given as unknown[])), [body, args] as const),
      press: (name) => page.getByRole("button", { name }).first().click(),
      fill: (text) => page.getByLabel("Request URL").fill(text),
      type: (text, delayMs) => page.keyboard.type(text, { delay: delayMs }),
      pageProcesses: async () => [await pageRenderer(browser!, page)],
      heapMb: () => heapMb(page),
    };
    await stages(figures, ...measures("chromium", driven, port, figures));
  } finally {
    await browser?.close();
    backEnd.kill("SIGTERM");
    folders.remove();
  }
  return figures;
}

function print(window: Figures, browser: Figures) {
  const load = () => loadavg().map((n) => n.toFixed(1)).join(" ");
  console.log(`\nThe window beside Chromium (load average ${load()}; on a shared machine times are noisy)\n`);
  const mark = (met: boolean | null) => (met === null ? " " : met ? "✓" : "✗");
  const cell = (figure: { value: string; goal: string; met: boolean | null } | undefined) =>
    figure ? `${figure.value.padStart(9)} ${figure.goal.padEnd(11)}${mark(figure.met)}` : "-".padStart(9) + " ".repeat(13);
  console.log(`${"".padEnd(38)}${"window".padStart(9)} ${"goal".padEnd(12)}  ${"chromium".padStart(9)} goal`);
  const names = [...new Set([...window.keys(), ...browser.keys()])].filter((name) => name !== "failed");
  for (const name of names) console.log(`${name.padEnd(38)}${cell(window.get(name))}  ${cell(browser.get(name))}`);
  for (const [carrier, figures] of [["window", window], ["chromium", browser]] as const) {
    const failed = figures.get("failed");
    if (failed) console.log(`\n${carrier} stopped: ${failed.value}`);
  }
}

async function main() {
  const missing = [...NEEDED, "/usr/bin/chromium"].filter((program) => !existsSync(program));
  if (missing.length > 0) throw new Error(`missing ${missing.join(", ")} (scripts/install-deps.sh installs them)`);
  if (!existsSync(PROGRAM)) throw new Error(`${PROGRAM} is not built (make build)`);
  const framebuffer = mkdtempSync(join(tmpdir(), "quorvelin-bench-screen-"));
  const display = await startDisplay(framebuffer);
  process.env.DISPLAY = display.name;
  const screen = new Screen(join(framebuffer, "Xvfb_screen0"));
  const { server, port } = await startLocalServer(Buffer.from(KEYS_ONLY ? "[]" : bigBody(BODY_MB)));
  const standin = await startCloudStandin();
  try {
    const only = process.argv.slice(2).filter((arg) => arg !== "--keys");
    const window = only.length === 0 || only.includes("--window") ? await windowFigures(screen, port, standin) : new Map();
    // Kept in case the second half does not end.
    if (only.length === 0) print(window, new Map());
    const browser = only.length === 0 || only.includes("--chromium") ? await chromiumFigures(screen, port, standin) : new Map();
    print(window, browser);
  } finally {
    server.close();
    await standin.close();
    screen.close();
    display.stop();
    rmSync(framebuffer, { recursive: true, force: true });
  }
}

await main();
