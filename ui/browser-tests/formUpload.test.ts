// A multipart form with a picked file, sent from the workbench in real Chromium through
// `quorvelin --serve` to a local server that parses the form.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the form upload browser test: ${started}`);

interface ReceivedPart {
  name: string;
  filename: string | null;
  type: string | null;
  bytes: number[] | null;
  text: string | null;
}

/** Parses each POST as multipart with the platform's own form reader and keeps what it found. */
function startFormServer(received: ReceivedPart[][]): Promise<Server> {
  const server = createServer(async (request, response) => {
    const chunks: Buffer[] = [];
    for await (const chunk of request) chunks.push(chunk as Buffer);
    const parts: ReceivedPart[] = [];
    let form: FormData;
    try {
      form = await new Response(Buffer.concat(chunks), { headers: { "content-type": request.headers["content-type"] ?? "" } }).formData();
    } catch (error) {
      // What arrived instead, for the test to show.
      received.push([{ name: `${request.method} ${String(error)}`, filename: null, type: request.headers["content-type"] ?? null, bytes: null, text: Buffer.concat(chunks).toString("latin1") }]);
      return response.writeHead(400).end();
    }
    for (const [name, value] of form.entries()) {
      if (typeof value === "string") parts.push({ name, filename: null, type: null, bytes: null, text: value });
      else parts.push({ name, filename: value.name, type: value.type, bytes: [...new Uint8Array(await value.arrayBuffer())], text: null });
    }
    received.push(parts);
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ parts: parts.length }));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

describe.skipIf(env === null)("a form-data body with a picked file", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  let server: Server;
  const received: ReceivedPart[][] = [];

  beforeAll(async () => {
    dev = await buildDevInterface();
    server = await startFormServer(received);
    context = await env!.browser.newContext({ viewport: { width: 1400, height: 900 } });
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    server?.closeAllConnections();
    await new Promise((done) => server?.close(done));
    dev?.remove();
    await env?.close();
  });

  it("reaches the server as a file part with its name, type and bytes, beside the text field", async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    const url = page.getByLabel("Request URL");
    await url.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(`http://127.0.0.1:${(server.address() as AddressInfo).port}/upload`);
    await page.getByRole("button", { name: "Method GET" }).click();
    await page.getByRole("menuitemcheckbox", { name: "POST" }).click();
    await page.getByRole("tab", { name: /^Body/ }).click();
    await page.getByRole("radio", { name: "Form-data" }).click();

    const rows = page.getByRole("row");
    await page.getByRole("button", { name: "Add new parameter..." }).click();
    await rows.last().getByPlaceholder("Key").fill("name");
    await rows.last().getByPlaceholder("Value").fill("Ana Sá");
    await page.getByRole("button", { name: "Add new parameter..." }).click();
    await rows.last().getByPlaceholder("Key").fill("avatar");
    await rows.last().getByRole("combobox", { name: "Row type" }).click();
    await page.getByRole("option", { name: "File" }).click();
    const bytes = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x00, 0xff, 0x80, 0x7f];
    await rows.last().getByLabel("File").setInputFiles({ name: "photo.png", mimeType: "image/png", buffer: Buffer.from(bytes) });
    await rows.last().getByText("photo.png").waitFor();

    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => received.length).toBe(1);
    expect(received).toEqual([
      [
        { name: "name", filename: null, type: null, bytes: null, text: "Ana Sá" },
        { name: "avatar", filename: "photo.png", type: "image/png", bytes, text: null },
      ],
    ]);
    await page.getByText("200").first().waitFor();
  });
});
