// Benchmark of the Mocks view (not part of the tests). Run from ui/:
//   node bench/mock-screens.mjs
// 1. Typing: 25 characters into a route's description on a server with 4 routes and on one with
//    500, in the same run; the time from the first key to the frame after the last, and the page's
//    main-thread work in that time (less swayed by the machine's load). Goal: the 500 routes cost
//    at most 1.5× the 4.
// 2. Log: 5,000 requests within 1.5 s to a running mock server (the real mock runtime) while its
//    Logs tab is shown, with a request's detail open; the longest gap between two frames from the
//    first request to a second after the last. Goal: under 200 ms.
import { Agent, request } from "node:http";
import { createServer as createNetServer } from "node:net";
import { cpus, loadavg } from "node:os";
import { buildPage, frameProbeSource, harnessHtml, launchChromium, median, routeFolder, startBackEnd } from "./support.mjs";

const TYPED = "route used by the checkout"; // 25 characters and a space
const ROUNDS = 5;
const LOG_REQUESTS = 5_000;
const LOG_SECONDS = 1.5;

const HARNESS_MAIN = `
import { createRoot } from "react-dom/client";
import { useEffect } from "react";
import { moveTokenToSessionStorage } from "@/lib/bridge/bootstrap";
import { MockProvider, MocksView, useMocks } from "@/features/mocks";
import { newResponse, newRoute, newServer } from "@/features/mocks/model/records";
import { TooltipProvider } from "@/ui";
import "@/ui/global.css";

moveTokenToSessionStorage(window.location, window.history, window.sessionStorage);

${frameProbeSource()}

// A server of \`count\` routes with two responses each, the first selected; offered once the
// store is read, so the servers it adds are not replaced by the stored list.
function Seeder() {
  const mocks = useMocks();
  useEffect(() => {
    if (!mocks.loaded) return;
    window.__seed = (count, port) => {
      const routes = Array.from({ length: count }, (_, i) =>
        newRoute({ path: "/items/" + i + "/:id", description: "", responses: [newResponse({ isDefault: true, body: '{"id": "{{urlParam \\'id\\'}}"}' }), newResponse({ status: 404, name: "Missing" })] }));
      const server = newServer({ name: count + " routes", port, routes });
      mocks.addServer(server);
      return server.id;
    };
  });
  return null;
}

createRoot(document.getElementById("root")).render(
  <TooltipProvider>
    <MockProvider>
      <Seeder />
      <div style={{ height: "100vh" }}><MocksView /></div>
    </MockProvider>
  </TooltipProvider>,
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

const nextFrame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// A server's row in the list reads its state, its name, its port and its number of routes.
const serverRow = (page, name) => page.getByRole("complementary", { name: "Mock servers" }).getByRole("button", { name: new RegExp(`^\\w+ ${name} :`) });

/** Milliseconds the page's main thread has been busy so far (tasks, rendering included). */
async function busyMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((metric) => metric.name === "TaskDuration").value * 1000;
}

/** The wall time of typing into the route's description, and the main thread's work meanwhile. */
async function typing(page, cdp, serverName) {
  await serverRow(page, serverName).click();
  const description = page.getByRole("textbox", { name: "Description" });
  await description.fill("");
  await description.click();
  await nextFrame(page);
  const busyBefore = await busyMs(cdp);
  const started = Date.now();
  await page.keyboard.type(TYPED);
  await nextFrame(page);
  const wall = Date.now() - started;
  return { wall, busy: Math.round((await busyMs(cdp)) - busyBefore) };
}

/** Sends `count` GETs to the port within `seconds` (as fast as it goes when the server is slower). */
async function burst(port, count, seconds) {
  const agent = new Agent({ keepAlive: true, maxSockets: 32 });
  const started = Date.now();
  let next = 0;
  const one = (n) =>
    new Promise((done) => {
      const call = request({ host: "127.0.0.1", port, agent, path: `/items/${n % 7}/${n}` }, (response) => {
        response.resume();
        response.on("end", done);
      });
      call.on("error", done);
      call.end();
    });
  const worker = async () => {
    while (next < count) {
      const n = next++;
      const wait = started + (n * seconds * 1000) / count - Date.now();
      if (wait > 0) await new Promise((done) => setTimeout(done, wait));
      await one(n);
    }
  };
  await Promise.all(Array.from({ length: 32 }, worker));
  agent.destroy();
  return Date.now() - started;
}

async function main() {
  const { outDir, remove } = await buildPage("mock-screens", harnessHtml("mock screens bench"), HARNESS_MAIN);
  const backEnd = await startBackEnd();
  const browser = await launchChromium({ backEnd: true });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await routeFolder(context, backEnd.origin, outDir);
    const page = await context.newPage();
    await page.goto(backEnd.entry("/"));
    await page.waitForFunction(() => typeof window.__seed === "function");
    const logPort = await freePort();
    await page.evaluate(() => window.__seed(4, 0));
    await page.evaluate((port) => window.__seed(500, port), logPort);
    await serverRow(page, "4 routes").waitFor();

    console.log(`Mocks view, Chromium ${browser.version()}, load average ${loadavg().map((n) => n.toFixed(1)).join(" ")} on ${cpus().length} CPUs\n`);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const small = [];
    const large = [];
    for (let round = 0; round < ROUNDS; round++) {
      small.push(await typing(page, cdp, "4 routes"));
      large.push(await typing(page, cdp, "500 routes"));
    }
    console.log(`typing ${TYPED.length} characters into a route's description (median of ${ROUNDS}):`);
    for (const [label, figure] of [["wall time", "wall"], ["main-thread work", "busy"]]) {
      const [few, many] = [small, large].map((runs) => runs.map((run) => run[figure]));
      const ratio = median(many) / median(few);
      console.log(`  ${label}: 4 routes ${median(few)} ms (${few.join(", ")}), 500 routes ${median(many)} ms (${many.join(", ")})`);
      console.log(`    ratio ${ratio.toFixed(2)}×, goal at most 1.5×: ${ratio <= 1.5 ? "met" : "NOT met"}`);
    }
    console.log("");

    // The 500-route server answers the burst; its Logs tab is shown with a detail open.
    const header = page.locator("header").filter({ hasText: "500 routes" });
    await header.getByRole("button", { name: "Start" }).click();
    await header.getByText("Running · alterações aplicadas ao vivo").waitFor();
    await page.getByRole("tab", { name: /^Logs/ }).click();
    await burst(logPort, 20, 0.1);
    await page.getByTestId("mock-log-row").first().click();
    await page.evaluate(() => (window.__probe.watching = true));
    const burstMs = await burst(logPort, LOG_REQUESTS, LOG_SECONDS);
    await page.waitForTimeout(1000);
    const frames = await page.evaluate(() => {
      window.__probe.watching = false;
      return window.__probe.frames;
    });
    const worst = Math.max(0, ...frames);
    const count = await page.getByText(/^\d+ requests$/).textContent();
    console.log(`log: ${LOG_REQUESTS} requests in ${burstMs} ms (asked ${LOG_SECONDS * 1000} ms), screen reads "${count}"`);
    console.log(`  frames ${frames.length}, over 50 ms ${frames.filter((ms) => ms > 50).length}, over 200 ms ${frames.filter((ms) => ms > 200).length}, longest ${worst.toFixed(0)} ms`);
    console.log(`  goal: no stall of 200 ms or more: ${worst < 200 ? "met" : "NOT met"}`);
    await context.close();
  } finally {
    await browser.close();
    await backEnd.stop();
    remove();
  }
}

await main();
