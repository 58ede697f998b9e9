// Benchmark of the sidebar's collection tree (not part of the tests). Run from ui/:
//   node bench/collection-tree.mjs
// A workspace of 5,000 requests in 200 folders is handed to the real CollectionSidebar in Chromium:
// the time to show the tree, to expand every folder, to drag a request across the tree by the
// pointer (down, moves, up, until the drop is drawn), and the frames over 16 ms while the expanded
// tree scrolls. In the same run the same 5,000 names in a plain list (every row drawn) are the floor.
import { cpus, loadavg } from "node:os";
import { harnessHtml, launchChromium, median, servePage } from "./support.mjs";

const FOLDERS = 200;
const PER_FOLDER = 25;
const RUNS = 10;
const DRAGS = 5;
const SCROLL_FRAMES = 400;
const SCROLL_STEP_PX = 90;
const SHOW_GOAL_MS = 150;
const FRAME_GOAL_MS = 16;

const HTML = harnessHtml("collection tree bench");

// The page: the sidebar as the workbench places it (260 px wide, the window's height), or the plain list.
const MAIN = `
import { createRoot } from "react-dom/client";
import { useState } from "react";
import { CollectionSidebar, moveNode } from "@/features/collections";
import { newRequestTemplate } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import "@/ui/global.css";

const METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE"];
const workspace = Array.from({ length: ${FOLDERS} }, (_, f) => ({
  id: "f" + f, type: "folder", name: "Folder " + (f + 1), isOpen: false, variables: [],
  children: Array.from({ length: ${PER_FOLDER} }, (_, r) => {
    const id = "f" + f + "r" + r;
    const name = "Request " + (f * ${PER_FOLDER} + r + 1);
    return { id, type: "request", name, request: { ...newRequestTemplate(), id, name, method: METHODS[r % 5], url: "http://127.0.0.1:3000/items/" + r } };
  }),
}));
const names = workspace.flatMap((folder) => [folder.name, ...folder.children.map((child) => child.name)]);
const allFolders = new Set(workspace.map((folder) => folder.id));
const none = () => {};

/** One frame painted: the callback of the next frame, then a task after its paint. */
const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
const probe = { droppedAt: 0, releasedAt: 0, frames: [], watching: false };
addEventListener("pointerup", () => (probe.releasedAt = performance.now()), true);
let last = performance.now();
requestAnimationFrame(function frame(now) {
  if (probe.watching) probe.frames.push(now - last);
  last = now;
  requestAnimationFrame(frame);
});

let control = {};
function Bench() {
  const [view, setView] = useState("none");
  const [collections, setCollections] = useState(workspace);
  const [expanded, setExpanded] = useState(new Set());
  control = { setView, setCollections, setExpanded };
  const move = (dragged, target, position) => {
    setCollections((current) => moveNode(current, dragged, target, position));
    painted().then(() => (probe.droppedAt = performance.now()));
  };
  return (
    <div style={{ height: "100vh", display: "flex" }}>
      {view === "tree" && (
        <CollectionSidebar history={[]} collections={collections} expandedIds={expanded} width={260}
          onSelectHistory={none} onSelectCollectionRequest={none} onNew={none} onNewDoc={none} onMoveItem={move}
          onToggleFolder={(id) => setExpanded((current) => { const next = new Set(current); if (!next.delete(id)) next.add(id); return next; })} />
      )}
      {view === "list" && (
        <div data-plain-list style={{ width: 260, height: "100%", overflow: "auto", fontSize: 13 }}>
          {names.map((name, i) => <div key={i} style={{ height: 28, lineHeight: "28px", padding: "0 12px" }}>{name}</div>)}
        </div>
      )}
    </div>
  );
}
createRoot(document.getElementById("root")).render(<TooltipProvider><Bench /></TooltipProvider>);

async function until(test) {
  while (!test()) await painted();
  await painted();
}
const scroller = () => {
  const list = document.querySelector("[data-plain-list]");
  if (list) return list;
  for (let node = document.querySelector('[id^="tree-item-"]'); node; node = node.parentElement)
    if (node.scrollHeight > node.clientHeight + 1 && getComputedStyle(node).overflowY !== "visible") return node;
  throw new Error("no scrolling element");
};

window.__bench = {
  /** The tree, every folder shut, from nothing to its rows on screen. */
  async showTree() {
    control.setView("none");
    control.setCollections(workspace);
    control.setExpanded(new Set());
    await painted();
    const start = performance.now();
    control.setView("tree");
    await until(() => document.getElementById("tree-item-f0"));
    return performance.now() - start;
  },
  /** Every folder opened at once, until the first folder's requests are drawn. */
  async expandAll() {
    await window.__bench.showTree();
    const start = performance.now();
    control.setExpanded(new Set(allFolders));
    await until(() => document.getElementById("tree-item-f0r0"));
    return performance.now() - start;
  },
  async showList() {
    control.setView("none");
    await painted();
    const start = performance.now();
    control.setView("list");
    await until(() => document.querySelector("[data-plain-list]")?.lastChild);
    return performance.now() - start;
  },
  /** The screen places of the second row and of the row three from the bottom of the view (rows drawn beyond it left out). */
  dragEnds() {
    const view = scroller().getBoundingClientRect();
    const rows = [...document.querySelectorAll('[id^="tree-item-"]')]
      .map((row) => row.getBoundingClientRect())
      .filter((rect) => rect.top >= view.top && rect.bottom <= view.bottom)
      .sort((a, b) => a.top - b.top);
    const box = (rect) => ({ x: rect.left + 60, top: rect.top, height: rect.height });
    return { from: box(rows[1]), to: box(rows[rows.length - 3]) };
  },
  now: () => performance.now(),
  droppedAt: () => probe.droppedAt,
  releasedAt: () => probe.releasedAt,
  watchFrames() {
    probe.frames = [];
    probe.watching = true;
  },
  framesSeen() {
    probe.watching = false;
    return probe.frames;
  },
  /** Scrolls the shown list by a step each frame, from its top; gives the frames' lengths. */
  async scroll(frames, step) {
    const element = scroller();
    element.scrollTop = 0;
    await painted();
    const lengths = [];
    let previous = await new Promise(requestAnimationFrame);
    for (let i = 0; i < frames; i++) {
      element.scrollTop += step;
      const now = await new Promise(requestAnimationFrame);
      lengths.push(now - previous);
      previous = now;
    }
    return { lengths, reached: element.scrollTop };
  },
};
document.title = "ready";
`;

async function timed(page, name) {
  await page.evaluate((n) => window.__bench[n](), name);
  const figures = [];
  for (let run = 0; run < RUNS; run++) figures.push(await page.evaluate((n) => window.__bench[n](), name));
  return figures;
}

/** Presses on the second row, moves past the drag threshold, then across the view to the lower half of a row near its bottom. */
async function dragAcross(page) {
  const { from, to } = await page.evaluate(() => window.__bench.dragEnds());
  const start = await page.evaluate(() => window.__bench.now());
  await page.evaluate(() => window.__bench.watchFrames());
  await page.mouse.move(from.x, from.top + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x, from.top + from.height / 2 + 10, { steps: 3 });
  await page.mouse.move(to.x, to.top + to.height * 0.8, { steps: 20 });
  await page.mouse.up();
  await page.waitForFunction((after) => window.__bench.droppedAt() > after, start);
  const end = await page.evaluate(() => window.__bench.droppedAt());
  const released = await page.evaluate(() => window.__bench.releasedAt());
  const frames = await page.evaluate(() => window.__bench.framesSeen());
  return { ms: end - start, applied: end - released, longFrames: frames.filter((f) => f > FRAME_GOAL_MS).length, frames: frames.length };
}

const ms = (value) => `${value.toFixed(1)} ms`;
const spread = (values) => `${ms(median(values))} (max ${Math.max(...values).toFixed(1)})`;

async function scrollFigures(page) {
  const { lengths, reached } = await page.evaluate(([frames, step]) => window.__bench.scroll(frames, step), [SCROLL_FRAMES, SCROLL_STEP_PX]);
  const over = lengths.filter((length) => length > FRAME_GOAL_MS);
  return { over: over.length, frames: lengths.length, longest: Math.max(...lengths), median: median(lengths), reached };
}

async function main() {
  const served = await servePage("collection-tree", HTML, MAIN);
  const browser = await launchChromium({ unlimitedFrames: true });
  let failed = false;
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(served.url);
    await page.waitForFunction(() => document.title === "ready");
    console.log(`Collection tree: ${FOLDERS * PER_FOLDER} requests in ${FOLDERS} folders, ${RUNS} runs each (median, max)`);
    console.log(`  machine: ${cpus().length} cores, load ${loadavg().map((l) => l.toFixed(1)).join(" ")}; frames drawn unthrottled, so a frame's length is the page's work`);

    const shown = await timed(page, "showTree");
    const expanded = await timed(page, "expandAll");
    const floor = await timed(page, "showList");
    const showMet = median(shown) < SHOW_GOAL_MS;
    failed ||= !showMet;
    console.log(`  tree shown, folders shut        ${spread(shown).padEnd(26)} goal under ${SHOW_GOAL_MS} ms: ${showMet ? "met" : "MISSED"}`);
    console.log(`  all 200 folders expanded        ${spread(expanded)}`);
    console.log(`  plain list of the 5,200 names   ${spread(floor).padEnd(26)} (floor, every row drawn)`);

    // The tree expanded, scrolled back to its top, then dragged across.
    await page.evaluate(() => window.__bench.expandAll());
    const drags = [];
    for (let i = 0; i < DRAGS; i++) drags.push(await dragAcross(page));
    console.log(
      `  drag across the view            ${spread(drags.map((d) => d.ms)).padEnd(26)} pointer down, 23 moves sent by the driver, up, to the drop drawn (${DRAGS} drags)`,
    );
    console.log(`    of which release to drop drawn ${spread(drags.map((d) => d.applied))}`);
    console.log(`    frames over ${FRAME_GOAL_MS} ms while dragging  ${drags.map((d) => `${d.longFrames}/${d.frames}`).join(", ")}`);

    const treeScroll = await scrollFigures(page);
    await page.evaluate(() => window.__bench.showList());
    const listScroll = await scrollFigures(page);
    const scrollMet = treeScroll.over === 0;
    failed ||= !scrollMet;
    for (const [label, figures, note] of [
      ["scrolling the expanded tree", treeScroll, `goal none over ${FRAME_GOAL_MS} ms: ${scrollMet ? "met" : "MISSED"}`],
      ["scrolling the plain list", listScroll, "(floor)"],
    ])
      console.log(
        `  ${label.padEnd(31)} ${`${figures.over}/${figures.frames} frames over ${FRAME_GOAL_MS} ms`.padEnd(26)} frame median ${ms(figures.median)}, longest ${ms(figures.longest)}, ${Math.round(figures.reached)} px   ${note}`,
      );
  } finally {
    await browser.close();
    await served.close();
  }
  process.exitCode = failed ? 1 : 0;
}

await main();
