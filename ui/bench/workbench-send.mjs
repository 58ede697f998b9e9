// Benchmark of sending from the real workbench (not part of the tests). Run from ui/:
//   node bench/workbench-send.mjs
// A guest in the interface built for production, served under the origin of the real back end
// (`quorvelin --serve`), types a local server's address into the request bar and presses Send.
// 1. From the press to the response painted (status and body on screen), for a 1 KB and a 3 MB
//    JSON body, beside the floor: a bare page's fetch() of the same address with
//    JSON.stringify(…, null, 2) into a <pre>.
// 2. An event stream of 1,000 events a second for 10 s: long tasks over 50 ms, re-renders of the
//    tab's response viewer per second (from React's commits), and the frames in which the response
//    pane changed at all (the event list's own scrolling and measuring included).
import { createServer } from "node:http";
import { rmSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { buildInterface, jsonBody, launchChromium, median, routeFolder, startBackEnd } from "./support.mjs";

const BODIES = [
  { name: "1 KB", bytes: 1024, runs: 15, goal: (ms, floor) => ms < 50 && ms <= 2 * floor, goalText: "under 50 ms and within 2× the floor" },
  { name: "3 MB", bytes: 3 * 1024 * 1024, runs: 7, goal: (ms) => ms < 500, goalText: "under 500 ms" },
];
const EVENTS_PER_SECOND = 1000;
const STREAM_SECONDS = 10;
const LONG_TASK_MS = 50;
const RENDERS_PER_SECOND_GOAL = 10;

/** The local server: /json/<bytes> for any origin, and /events streaming at the benchmark's pace. */
function startLocalServer() {
  const bodies = new Map(BODIES.map(({ bytes }) => [`/json/${bytes}`, jsonBody(bytes)]));
  const server = createServer((request, response) => {
    const { pathname } = new URL(request.url, "http://local");
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.setHeader("Cache-Control", "no-store");
    if (bodies.has(pathname)) return response.writeHead(200, { "Content-Type": "application/json" }).end(bodies.get(pathname));
    if (pathname !== "/events") return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": "text/event-stream" });
    const total = EVENTS_PER_SECOND * STREAM_SECONDS;
    const started = Date.now();
    let sent = 0;
    // Every 10 ms, the events that are due by then.
    const timer = setInterval(() => {
      const due = Math.min(total, Math.floor(((Date.now() - started) * EVENTS_PER_SECOND) / 1000));
      let chunk = "";
      for (; sent < due; sent++) chunk += `id: ${sent + 1}\nevent: tick\ndata: {"n":${sent + 1},"at":${Date.now()}}\n\n`;
      if (chunk) response.write(chunk);
      if (sent === total) {
        clearInterval(timer);
        response.end();
      }
    }, 10);
    response.on("close", () => clearInterval(timer));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// Before the interface's own scripts: the probes, and a stand-in developer-tools hook through
// which React reports each commit of the page. A commit re-rendered the response viewer when its
// hooks are new: a render makes new hook records, a skipped one keeps them.
const PROBES = () => {
  const probe = { reactCommits: 0, viewerRenders: [], watching: false };
  window.__probe = probe;
  let viewerHooks = null;
  const isViewer = (fiber) => typeof fiber.type === "function" && fiber.memoizedProps && "streamEvents" in fiber.memoizedProps && "loading" in fiber.memoizedProps;
  const findViewer = (fiber) => {
    for (const stack = [fiber]; stack.length > 0; ) {
      const next = stack.pop();
      if (isViewer(next)) return next;
      if (next.sibling) stack.push(next.sibling);
      if (next.child) stack.push(next.child);
    }
    return null;
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    onCommitFiberRoot: (_renderer, root) => {
      probe.reactCommits++;
      if (!probe.watching) return;
      const viewer = findViewer(root.current);
      if (viewer && viewer.memoizedState !== viewerHooks) probe.viewerRenders.push(performance.now());
      viewerHooks = viewer?.memoizedState ?? null;
    },
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    checkDCE: () => {},
  };
  // When the answer to the send came over the bridge's socket: the rest is the page's own work.
  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", ({ data }) => {
        if (typeof data === "string" && data.includes('"statusText"')) probe.answeredAt = performance.now();
      });
    }
  };
  /** One frame painted: the callback of the next frame, then a task after its paint. */
  const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  // The button reads "Send" beside its shortcut.
  const sendButton = () => [...document.querySelectorAll("button")].find((button) => button.textContent.replace("⌘↵", "").trim() === "Send");

  /** Presses Send; gives the milliseconds until a new response's status and body are painted, and until the bridge answered. */
  probe.timeSend = () =>
    new Promise((done) => {
      const before = document.querySelector("[data-code-block]");
      const shown = () => {
        const block = document.querySelector("[data-code-block]");
        return block && block !== before && block.firstChild && document.querySelector('[title="Response time"]');
      };
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        painted().then(() => done({ painted: performance.now() - start, answered: probe.answeredAt - start }));
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true });
      const start = performance.now();
      sendButton().click();
    });

  /** The response pane: the largest part of the page around the placeholder without the request editor. */
  const responsePane = () => {
    const url = document.querySelector('[aria-label="Request URL"]');
    let pane = [...document.querySelectorAll("p")].find((p) => p.textContent === "No response" || p.textContent === "Sending request…") ?? document.querySelector("[data-code-block]");
    while (pane.parentElement && !pane.parentElement.contains(url)) pane = pane.parentElement;
    return pane;
  };

  /** Presses Send on the stream and counts, until the send ends: long tasks, and frames in which the pane changed. */
  probe.watchStream = () =>
    new Promise((done) => {
      const longTasks = [];
      const renders = [];
      const tasks = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map(({ duration, startTime }) => ({ duration, at: startTime - start }))));
      tasks.observe({ type: "longtask" });
      let frameAsked = false;
      const pane = responsePane();
      const changes = new MutationObserver(() => {
        if (frameAsked) return;
        frameAsked = true;
        requestAnimationFrame(() => {
          frameAsked = false;
          renders.push(performance.now());
        });
      });
      changes.observe(pane, { subtree: true, childList: true, characterData: true, attributes: true });
      const commitsBefore = probe.reactCommits;
      probe.watching = true;
      probe.viewerRenders = [];
      const start = performance.now();
      sendButton().click();
      const ended = setInterval(() => {
        if (!document.querySelector('[title="Response time"]')) return;
        clearInterval(ended);
        painted().then(() => {
          tasks.takeRecords().forEach(({ duration, startTime }) => longTasks.push({ duration, at: startTime - start }));
          tasks.disconnect();
          changes.disconnect();
          probe.watching = false;
          const seconds = (performance.now() - start) / 1000;
          // Counts in each whole second from the press.
          const bySecond = (times) => times.reduce((counts, at) => {
            counts[Math.floor((at - start) / 1000)] = (counts[Math.floor((at - start) / 1000)] ?? 0) + 1;
            return counts;
          }, []);
          const summary = (times) => ({ count: times.length, seconds: Array.from(bySecond(times), (count) => count ?? 0) });
          const events = [...document.querySelectorAll("span")].map((span) => /^(\d+) eventos?$/.exec(span.textContent)?.[1]).find(Boolean);
          done({
            seconds,
            longTasks,
            paneChanges: summary(renders),
            viewerRenders: summary(probe.viewerRenders),
            reactCommits: probe.reactCommits - commitsBefore,
            events: Number(events),
          });
        });
      }, 50);
    });
};

const FLOOR_PAGE = `<!doctype html><html><head><meta charset="UTF-8"><title>floor</title></head><body><pre id="floor"></pre><script>
const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
window.floor = async (url) => {
  const pre = document.getElementById("floor");
  pre.textContent = "";
  await painted();
  const start = performance.now();
  const data = await (await fetch(url)).json();
  pre.textContent = JSON.stringify(data, null, 2);
  await painted();
  return performance.now() - start;
};
document.title = "ready";
</script></body></html>`;

async function main() {
  const outDir = await buildInterface();
  const local = await startLocalServer();
  const base = `http://127.0.0.1:${local.address().port}`;
  const backEnd = await startBackEnd();
  const browser = await launchChromium({ backEnd: true });
  const results = [];
  let stream;
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    await routeFolder(context, backEnd.origin, outDir, { "/bench-floor": FLOOR_PAGE });
    await context.addInitScript(PROBES);
    const page = await context.newPage();
    page.setDefaultTimeout(30_000);
    await page.goto(backEnd.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    const floorPage = await context.newPage();
    await floorPage.goto(`${backEnd.origin}bench-floor`);
    await floorPage.waitForFunction(() => document.title === "ready");

    const typeUrl = async (url) => {
      await page.getByLabel("Request URL").click();
      await page.keyboard.press("ControlOrMeta+a");
      await page.keyboard.insertText(url);
    };
    for (const body of BODIES) {
      const url = `${base}/json/${body.bytes}`;
      await typeUrl(url);
      await page.bringToFront();
      const sends = [];
      const floors = [];
      const answers = [];
      // One of each first, not counted: the code paths warm up.
      await page.evaluate(() => window.__probe.timeSend());
      await floorPage.evaluate((address) => window.floor(address), url);
      for (let run = 0; run < body.runs; run++) {
        await page.bringToFront();
        const { painted, answered } = await page.evaluate(() => window.__probe.timeSend());
        sends.push(painted);
        answers.push(answered);
        await floorPage.bringToFront();
        floors.push(await floorPage.evaluate((address) => window.floor(address), url));
      }
      results.push({ ...body, send: median(sends), worst: Math.max(...sends), answered: median(answers), floor: median(floors) });
    }

    await page.bringToFront();
    await typeUrl(`${base}/events`);
    stream = await page.evaluate(() => window.__probe.watchStream());
  } finally {
    await browser.close();
    await backEnd.stop();
    local.closeAllConnections();
    local.close();
    rmSync(outDir, { recursive: true, force: true });
  }

  let missed = false;
  const verdict = (met, text) => {
    if (!met) missed = true;
    return `${met ? "met" : "MISSED"} (${text})`;
  };
  console.log(`Load average ${loadavg().map((n) => n.toFixed(1)).join(" ")} on ${cpus().length} CPUs: figures of a busy machine run long.\n`);
  console.log("Send to painted, medians");
  console.log(`${"body".padEnd(8)}${"workbench (worst)".padEnd(22)}${"bridge answered".padEnd(17)}${"floor".padEnd(12)}${"ratio".padEnd(8)}goal`);
  for (const r of results) {
    console.log(
      `${r.name.padEnd(8)}${`${r.send.toFixed(1)} ms (${r.worst.toFixed(1)})`.padEnd(22)}${`${r.answered.toFixed(1)} ms`.padEnd(17)}${`${r.floor.toFixed(1)} ms`.padEnd(12)}${(r.send / r.floor).toFixed(2).padEnd(8)}${verdict(r.goal(r.send, r.floor), r.goalText)}   [${r.runs} runs]`,
    );
  }
  const over = stream.longTasks.filter(({ duration }) => duration > LONG_TASK_MS);
  console.log(`\nEvent stream: ${EVENTS_PER_SECOND} events/s for ${STREAM_SECONDS} s (${EVENTS_PER_SECOND * STREAM_SECONDS} sent); ${stream.events} kept on the Events tab; the send took ${stream.seconds.toFixed(1)} s`);
  const line = (label, figure, goal) => console.log(`${label.padEnd(44)}${figure.padEnd(28)}${goal}`);
  line("long tasks over 50 ms", `${over.length}${over.length ? ` (${over.map(({ duration, at }) => `${duration.toFixed(0)} ms at ${(at / 1000).toFixed(1)} s`).join(", ")})` : ""}`, verdict(over.length === 0, "none"));
  const rate = ({ count, seconds }) => `${(count / stream.seconds).toFixed(1)} (busiest second ${Math.max(...seconds)})`;
  const busiest = Math.max(...stream.viewerRenders.seconds);
  line("response viewer re-renders per second", rate(stream.viewerRenders), verdict(busiest <= RENDERS_PER_SECOND_GOAL, `at most ${RENDERS_PER_SECOND_GOAL} in any second`));
  // The list's own renders as it scrolls to the end and measures new rows count here too.
  line("frames in which the response pane changed", rate(stream.paneChanges), "-");
  line("React commits of the whole page per second", (stream.reactCommits / stream.seconds).toFixed(1), "-");
  console.log(`response viewer re-renders in each second: ${stream.viewerRenders.seconds.join(" ")}`);
  process.exitCode = missed ? 1 : 0;
}

await main();
