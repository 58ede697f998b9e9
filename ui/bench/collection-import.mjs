// Benchmark of the collection import (not part of the tests). Run from ui/:
//   node bench/collection-import.mjs
// An OpenAPI 3 description of 1,000 operations and a collection file of 5,000 requests (both made
// here) are pasted into the real import dialog in Chromium; the figure is the time from pressing
// "Import" until the imported folder's row is drawn in the real CollectionSidebar. The floor, in the
// same page and run, is JSON.parse of the same text. Goal: within 10 times the floor and under 1 s.
import { cpus, loadavg } from "node:os";
import { harnessHtml, launchChromium, median, servePage } from "./support.mjs";

const OPERATIONS = 1000;
const REQUESTS = 5000;
const RUNS = 10;
const GOAL_MS = 1000;
const GOAL_RATIO = 10;

/** 250 paths of four operations each, in 20 tags, with parameters and a referenced body schema. */
function openApiDocument() {
  const paths = {};
  for (let p = 0; p < OPERATIONS / 4; p++) {
    const tags = [`tag-${p % 20}`];
    const parameters = [
      { name: "limit", in: "query", schema: { type: "integer" }, example: 10 },
      { name: "X-Trace", in: "header", schema: { type: "string" } },
      { name: "id", in: "path", required: true, schema: { type: "string" } },
    ];
    const body = { content: { "application/json": { schema: { $ref: "#/components/schemas/Item" } } } };
    paths[`/resources-${p}/{id}`] = {
      get: { tags, summary: `Get resource ${p}`, operationId: `get${p}`, parameters, responses: { 200: { description: "ok" } } },
      put: { tags, summary: `Replace resource ${p}`, operationId: `put${p}`, parameters, requestBody: body, responses: { 200: { description: "ok" } } },
      patch: { tags, summary: `Change resource ${p}`, operationId: `patch${p}`, parameters, requestBody: body, responses: { 200: { description: "ok" } } },
      delete: { tags, summary: `Remove resource ${p}`, operationId: `delete${p}`, parameters, responses: { 204: { description: "gone" } } },
    };
  }
  const Item = {
    type: "object",
    properties: { id: { type: "integer" }, name: { type: "string" }, tags: { type: "array", items: { type: "string" } }, owner: { type: "object", properties: { email: { type: "string" }, since: { type: "string", format: "date-time" } } } },
  };
  return JSON.stringify({ openapi: "3.0.3", info: { title: "Bench API", version: "1" }, servers: [{ url: "http://127.0.0.1:3000/v1" }], paths, components: { schemas: { Item } } }, null, 2);
}

/** 100 folders of 50 requests, each with headers, a query, a body of its own kind and a script. */
function collectionDocument() {
  const modes = [
    () => ({ mode: "raw", raw: '{\n  "name": "pen",\n  "count": 3\n}', options: { raw: { language: "json" } } }),
    () => ({ mode: "urlencoded", urlencoded: [{ key: "a", value: "1" }, { key: "b", value: "two" }] }),
    () => ({ mode: "formdata", formdata: [{ key: "file", type: "file", src: "/tmp/x" }, { key: "note", value: "hi", type: "text" }] }),
    () => undefined,
  ];
  const item = Array.from({ length: 100 }, (_, f) => ({
    name: `Folder ${f}`,
    auth: { type: "bearer", bearer: [{ key: "token", value: "{{token}}", type: "string" }] },
    item: Array.from({ length: REQUESTS / 100 }, (_, r) => ({
      name: `Request ${f}-${r}`,
      event: [{ listen: "test", script: { exec: ["pm.test('ok', () => pm.response.to.have.status(200));"], type: "text/javascript" } }],
      request: {
        method: ["GET", "POST", "PUT", "DELETE"][r % 4],
        header: [{ key: "Accept", value: "application/json" }, { key: "X-Req", value: `${f}-${r}` }],
        body: modes[r % 4](),
        url: { raw: `{{base}}/items/${r}?page=2`, host: ["{{base}}"], path: ["items", String(r)], query: [{ key: "page", value: "2" }] },
      },
      response: [],
    })),
  }));
  return JSON.stringify({ info: { name: "Bench collection", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" }, variable: [{ key: "base", value: "http://127.0.0.1:3000" }], item }, null, "\t");
}

const HTML = harnessHtml("collection import bench");

// The page: the sidebar as the workbench places it, the dialog over it (closing on import, as in the
// workbench), and what it imports appended to the tree.
const MAIN = `
import { createRoot } from "react-dom/client";
import { useState } from "react";
import { addFolder, CollectionSidebar } from "@/features/collections";
import { ImportCollectionDialog } from "@/features/import";
import { EditorView } from "@codemirror/view";
import { TooltipProvider } from "@/ui";
import "@/ui/global.css";

const none = () => {};
const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
async function until(test) {
  while (!test()) await painted();
}

function Bench({ generation }) {
  const [collections, setCollections] = useState([]);
  const [open, setOpen] = useState(true);
  return (
    <div style={{ height: "100vh", display: "flex" }} data-generation={generation}>
      <CollectionSidebar history={[]} collections={collections} expandedIds={new Set()} width={260}
        onSelectHistory={none} onSelectCollectionRequest={none} onNew={none} onNewDoc={none} onToggleFolder={none} />
      <ImportCollectionDialog isOpen={open} onClose={() => setOpen(false)} onImport={(folder) => setCollections((nodes) => addFolder(nodes, folder, null))} />
    </div>
  );
}
const root = createRoot(document.getElementById("root"));
let generation = 0;
const mount = () => {
  generation += 1;
  root.render(<TooltipProvider><Bench key={generation} generation={generation} /></TooltipProvider>);
};
mount();

window.__bench = {
  /** A fresh page holding the text in the dialog, as if pasted. */
  async paste(text) {
    mount();
    const field = () => document.querySelector('[aria-label="JSON Content"]');
    await until(() => document.querySelector(\`[data-generation="\${generation}"]\`) && field());
    const view = EditorView.findFromDOM(field());
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, userEvent: "input.paste" });
    await until(() => [...document.querySelectorAll("button")].some((b) => b.textContent === "Import" && !b.disabled));
    await painted();
  },
  /** From pressing Import to the imported folder's row drawn in the tree. */
  async importShown(name) {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent === "Import");
    const start = performance.now();
    button.click();
    await until(() => [...document.querySelectorAll('[id^="tree-item-"]')].some((row) => row.textContent.includes(name)));
    await new Promise(requestAnimationFrame);
    return performance.now() - start;
  },
  floor(text) {
    const start = performance.now();
    JSON.parse(text);
    return performance.now() - start;
  },
};
document.title = "ready";
`;

const ms = (value) => `${value.toFixed(1)} ms`;

async function measure(page, label, text, name) {
  const figures = [];
  const floors = [];
  await page.evaluate((t) => window.__bench.paste(t), text);
  await page.evaluate((n) => window.__bench.importShown(n), name);
  for (let run = 0; run < RUNS; run++) {
    await page.evaluate((t) => window.__bench.paste(t), text);
    figures.push(await page.evaluate((n) => window.__bench.importShown(n), name));
    floors.push(await page.evaluate((t) => window.__bench.floor(t), text));
  }
  const figure = median(figures);
  const floor = median(floors);
  const met = figure < GOAL_MS && figure <= floor * GOAL_RATIO;
  console.log(
    `  ${label.padEnd(34)} ${ms(figure).padStart(9)} (max ${Math.max(...figures).toFixed(1)})   floor JSON.parse ${ms(floor).padStart(8)}   ${(figure / floor).toFixed(1)}x   goal under ${GOAL_MS} ms and within ${GOAL_RATIO}x: ${met ? "met" : "MISSED"}`,
  );
  return met;
}

async function main() {
  const openapi = openApiDocument();
  const collection = collectionDocument();
  const served = await servePage("collection-import", HTML, MAIN);
  const browser = await launchChromium();
  let failed;
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(served.url);
    await page.waitForFunction(() => document.title === "ready");
    console.log(`Collection import: Import pressed to the folder's row drawn, ${RUNS} runs each (median, max)`);
    console.log(`  machine: ${cpus().length} cores, load ${loadavg().map((l) => l.toFixed(1)).join(" ")}`);
    const mb = (text) => `${(new TextEncoder().encode(text).length / 1048576).toFixed(1)} MB`;
    const openApiMet = await measure(page, `OpenAPI, ${OPERATIONS} operations (${mb(openapi)})`, openapi, "Bench API");
    const collectionMet = await measure(page, `collection, ${REQUESTS} requests (${mb(collection)})`, collection, "Bench collection");
    failed = !openApiMet || !collectionMet;
  } finally {
    await browser.close();
    await served.close();
  }
  process.exitCode = failed ? 1 : 0;
}

await main();
