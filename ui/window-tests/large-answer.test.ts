// A large answer in the program's own window: its frame is too long for a script, so the page
// fetches it from an address of the window's scheme. It arrives whole and exact (multi-byte
// characters cut across every read the web view makes, and escapes, included), and the address
// serves it only once.
import { createServer, type Server } from "node:http";
import { existsSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startCloudStandin, type CloudStandin } from "../../tests/cloud_standin/server.mjs";
import { WINDOW_SUITE_SKIP } from "./display";
import { PROGRAM, until, userFolders, Window, type UserFolders } from "./window";

const skipped = process.env[WINDOW_SUITE_SKIP] ?? (existsSync(PROGRAM) ? null : `${PROGRAM} is not built`);

// About 24 MB, with characters of two, three and four bytes and texts that need escapes throughout.
const NAME = 'a row of the "large" answer,\n ünïcödé ✓ 😀 \\';
const ROW = JSON.stringify({ id: 123456, name: NAME, tags: ["x", "y"] });
const BODY = `[${Array(300_000).fill(ROW).join(",")}]`;
const BODY_BYTES = Buffer.byteLength(BODY);

// In the page: the addresses the window hands the page for long frames, kept as they pass.
const KEEP_ADDRESSES = `
  const take = window.__quorvelinFetchFrame;
  window.__frameAddresses = [];
  window.__quorvelinFetchFrame = (address) => { window.__frameAddresses.push(address); return take(address); };
`;
// In the page: what a second fetch of each address gives ("refused" when it fails).
const FETCH_AGAIN = `
  const done = arguments[arguments.length - 1];
  Promise.all(window.__frameAddresses.map((address) => fetch(address).then((r) => 'status ' + r.status, () => 'refused'))).then(done);
`;

describe.skipIf(skipped !== null)("a large answer in the window", () => {
  let folders: UserFolders;
  let standin: CloudStandin;
  let server: Server;
  let port: number;
  let window: Window;

  beforeAll(async () => {
    folders = userFolders();
    server = createServer((_, response) => {
      response.writeHead(200, { "Content-Type": "application/json", "Content-Length": BODY_BYTES });
      response.end(BODY);
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", () => done()));
    port = (server.address() as { port: number }).port;
    standin = await startCloudStandin();
    folders.env.QUORVELIN_API_URL = standin.apiUrl;
    folders.env.QUORVELIN_UPDATE_ENDPOINT = `${standin.origin}/__updates/latest.json`;
    window = await Window.open(folders.env);
  });

  afterAll(async () => {
    await window?.close();
    server?.close();
    await standin?.close();
    folders?.remove();
  });

  it("reaches the page whole, and its address serves it only once", async () => {
    await window.press("button", "Continue as Guest");
    await window.fill("Request URL", `http://127.0.0.1:${port}/large`);
    await window.session.execute(KEEP_ADDRESSES);
    await window.press("button", /^Send/);
    await window.waitForText(`${(BODY_BYTES / 1024).toFixed(1)} KB`, 30_000);
    expect(await window.pageText()).toMatch(/200\s*OK/);
    // Its texts exactly as sent: the Pretty view writes them again as JSON.
    await window.waitForText(`"name": ${JSON.stringify(NAME)}`);
    // The raw body's length, in characters, as the viewer counts it: the whole text came.
    await window.press("any", "Raw");
    await window.waitForText(`${(BODY.length / 1024).toFixed(2)} KB`);

    const addresses = await window.session.execute<string[]>("return window.__frameAddresses");
    expect(addresses).toHaveLength(1);
    expect(addresses[0]).toMatch(/^quorvelin:\/\/app\/__frames\/[0-9a-f]{64}$/);
    expect(await window.session.executeAsync<string[]>(FETCH_AGAIN)).toEqual(["refused"]);
    // A made-up address is refused as well.
    await window.session.execute(`window.__frameAddresses = ['${addresses[0].slice(0, -1)}0'];`);
    expect(await window.session.executeAsync<string[]>(FETCH_AGAIN)).toEqual(["refused"]);
    await until("the page still answers", () => window.session.execute<boolean>("return !!document.querySelector('#root *')"));
  });
});
