// The Mocks view in real Chromium against the real mock runtime: a server made from the sample
// answers curl and shows up in the log; a body edited with a template is rendered; an OpenAPI
// file is imported and answers; after the program restarts the servers are still there and the
// ones marked for it answer without being started by hand.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { Agent, createServer as createHttpServer, request as httpRequest } from "node:http";
import { createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment, type BrowserEnvironment } from "./environment";

const run = promisify(execFile);
// One data folder for both runs of the back end, so the second finds the first one's store.
const dataHome = mkdtempSync(join(tmpdir(), "quorvelin-mocks-"));
const start = () => startBrowserEnvironment({ backEndEnv: { XDG_DATA_HOME: dataHome } });
const first = await start();
if (typeof first === "string") console.warn(`Skipping the mocks browser tests: ${first}`);
const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

async function freePort(): Promise<number> {
  const server = createServer();
  const port = await new Promise<number>((done) => server.listen(0, "127.0.0.1", () => done((server.address() as AddressInfo).port)));
  await new Promise((done) => server.close(done));
  return port;
}

const curl = async (url: string, ...extra: string[]) => {
  const { stdout } = await run("curl", ["-sS", "--noproxy", "*", "-w", "\n%{http_code}", ...extra, url], { env: { PATH: process.env.PATH } });
  const cut = stdout.lastIndexOf("\n");
  return { body: stdout.slice(0, cut), status: Number(stdout.slice(cut + 1)) };
};

describe.skipIf(typeof first === "string")("the Mocks view in Chromium", () => {
  let env = first as BrowserEnvironment;
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  let view: Locator;
  let samplePort: number;
  let importPort: number;

  const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 10_000 });
  const header = () => view.locator("header");
  const tab = (name: string) => view.getByRole("tab", { name: new RegExp(`^${name}`) }).click();
  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}.png`) });
  };

  async function openView(path = "/dev/gallery?section=mocks") {
    await context?.close();
    context = await env.browser.newContext({ viewport: { width: 1500, height: 1000 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await dev.serve(context, env.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    page.on("console", (message) => {
      if (message.type() === "error") console.log("page:", message.text());
    });
    await page.goto(env.entry(path));
    view = page.getByTestId("mocks-view");
    if (path !== "/") await view.getByRole("heading", { name: "Mock servers" }).waitFor();
  }

  async function setPort(port: number) {
    await tab("Settings");
    await view.getByRole("textbox", { name: "Port" }).fill(String(port));
    await tab("Routes");
  }

  async function startShown() {
    await header().getByRole("button", { name: "Start" }).click();
    await header().getByText("Running · alterações aplicadas ao vivo").waitFor();
  }

  beforeAll(async () => {
    [dev, samplePort, importPort] = await Promise.all([buildDevInterface(), freePort(), freePort()]);
    await openView();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await env?.close();
    rmSync(dataHome, { recursive: true, force: true });
  });

  it("makes a server from the sample, starts it, answers curl and logs the request as text", async () => {
    await view.getByRole("heading", { name: "Mock Server", exact: true }).waitFor();
    await shot("01-empty");
    await view.getByRole("button", { name: /Sample API/ }).click();
    await view.getByRole("navigation", { name: "Routes" }).getByText("/users/:id").waitFor();
    await setPort(samplePort);
    await startShown();
    await shot("02-sample-routes");

    const users = await curl(`http://127.0.0.1:${samplePort}/api/users`);
    expect(users.status).toBe(200);
    const list = JSON.parse(users.body) as { id: number; email: string }[];
    expect(list.map((user) => user.id)).toEqual([1, 2, 3, 4, 5]);
    expect(list[0]!.email).toContain("@");
    const denied = await curl(`http://127.0.0.1:${samplePort}/api/login`, "-H", "Content-Type: application/json", "-d", '{"email":"a@b.c","password":"nope"}');
    expect(denied).toEqual({ status: 401, body: expect.stringContaining("Invalid credentials") });
    const login = await curl(`http://127.0.0.1:${samplePort}/api/login`, "-H", "Content-Type: application/json", "-d", '{"email":"a@b.c","password":"gravel"}');
    expect(login.status).toBe(200);
    expect(JSON.parse(login.body)).toMatchObject({ user: "a@b.c" });
    await curl(`http://127.0.0.1:${samplePort}/api/nothing-here`, "-H", "X-Probe: <img src=x onerror=alert(1)><b>bold</b>");

    await tab("Logs");
    const rows = view.getByTestId("mock-log-row");
    await eventually(() => rows.count()).toBe(4);
    await eventually(() => rows.first().textContent()).toContain("no match");
    await expect.poll(() => rows.last().textContent()).toContain("/api/users");
    await rows.first().click();
    const detail = view.getByRole("complementary", { name: "Request detail" });
    await detail.getByText("<img src=x onerror=alert(1)><b>bold</b>").waitFor();
    expect(await detail.locator("img, b").count()).toBe(0);
    // The unmatched request becomes a route of its own, relative to the base path.
    await detail.getByRole("button", { name: "Create route" }).click();
    await view.getByRole("tab", { name: /^Routes\s*5/ }).waitFor();
    await view.getByRole("button", { name: "Unmatched only" }).click();
    await eventually(() => rows.count()).toBe(1);
    await shot("03-logs");
    await view.getByRole("button", { name: "Unmatched only" }).click();
    await tab("Routes");
    await view.getByRole("navigation", { name: "Routes" }).getByText("/nothing-here").waitFor();
    expect((await curl(`http://127.0.0.1:${samplePort}/api/nothing-here`)).status).toBe(200);
  });

  it("renders a response body edited with a template and a helper from the palette", async () => {
    await tab("Routes");
    await view.getByRole("button", { name: "Add route" }).click();
    await page.getByRole("menuitem", { name: /HTTP route/ }).click();
    await view.getByRole("textbox", { name: "Path", exact: true }).fill("/greet");
    const editor = view.getByTestId("mock-body-editor").locator(".cm-content");
    await editor.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText("Hello {{request.query.name}} #");
    await view.getByRole("button", { name: "Helpers" }).click();
    await view.getByRole("complementary", { name: "Template helpers" }).getByPlaceholder("Search helpers").fill("inteiro");
    await view.getByRole("button", { name: /randomInt 1 100/ }).click();
    await shot("04-body-palette");
    await eventually(async () => (await curl(`http://127.0.0.1:${samplePort}/api/greet?name=Ana`)).body).toMatch(/^Hello Ana #\d{1,3}$/);

    // Templating off: the tags go out as written.
    await view.getByRole("switch", { name: "Templating" }).click();
    await view.getByText("será enviado literalmente").waitFor();
    await eventually(async () => (await curl(`http://127.0.0.1:${samplePort}/api/greet?name=Ana`)).body).toBe("Hello {{request.query.name}} #{{randomInt 1 100}}");
  });

  it("shows the rules, headers and CRUD editors of the sample", async () => {
    await view.getByRole("navigation", { name: "Routes" }).getByText("/login").click();
    await view.getByRole("button", { name: /Success/ }).click();
    await view.getByRole("tab", { name: /Rules/ }).click();
    await eventually(() => view.getByRole("textbox", { name: "Value", exact: true }).inputValue()).toBe("gravel");
    await shot("05-rules");
    await view.getByRole("navigation", { name: "Routes" }).getByText("/todos").click();
    await view.getByText("Initial data").waitFor();
    const todos = await curl(`http://127.0.0.1:${samplePort}/api/todos/2`);
    expect(JSON.parse(todos.body)).toMatchObject({ id: 2, title: "Ship the feature" });
    await shot("06-crud");
    await tab("Settings");
    await shot("07-settings");
    await tab("Routes");
  });

  it("imports an OpenAPI file and answers one of its routes", async () => {
    await view.getByTestId("mock-import-input").setInputFiles(resolve(__dirname, "../src/features/mocks/fixtures/petstore-openapi3.json"));
    await header().getByText("Swagger Petstore").waitFor();
    await view.getByRole("navigation", { name: "Routes" }).getByText("/pets/:petId").waitFor();
    await setPort(importPort);
    await startShown();
    await shot("08-imported");
    const pets = await curl(`http://127.0.0.1:${importPort}/v1/pets`);
    expect(pets.status).toBe(200);
    const list = JSON.parse(pets.body.replace(/"\{\{[^}]*\}\}"/g, '"x"')) as { id: number }[];
    expect(list.length).toBeGreaterThanOrEqual(2);
    expect(list.length).toBeLessThanOrEqual(5);
    const pet = await curl(`http://127.0.0.1:${importPort}/v1/pets/7`);
    expect(pet.status).toBe(200);
    expect(Object.keys(JSON.parse(pet.body) as object)).toEqual(["id", "name", "tag"]);

    // A file of no known kind says so and adds nothing.
    await page.evaluate(() => {
      const input = document.querySelector<HTMLInputElement>("[data-testid=mock-import-input]")!;
      const transfer = new DataTransfer();
      transfer.items.add(new File(["openapi: 3.0.0"], "spec.yaml", { type: "application/json" }));
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await view.getByText("Invalid JSON. YAML specs: convert to JSON first.").waitFor();
    expect(await view.getByRole("complementary", { name: "Mock servers" }).getByRole("listitem").count()).toBe(2);
  });

  it("records an answer passed through to the real server as a route, then answers it itself", async () => {
    let realCalls = 0;
    const real = createHttpServer((request, response) => {
      realCalls += 1;
      response.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": "sid=1" });
      response.end(JSON.stringify({ from: "real", path: request.url }));
    });
    const realPort = await new Promise<number>((done) => real.listen(0, "127.0.0.1", () => done((real.address() as AddressInfo).port)));
    try {
      await view.getByRole("complementary", { name: "Mock servers" }).getByText("Sample API").click();
      await tab("Settings");
      await view.getByRole("switch", { name: "Proxy fallback" }).click();
      await view.getByRole("textbox", { name: "Target URL" }).fill(`http://127.0.0.1:${realPort}`);
      await view.getByRole("switch", { name: /^Record/ }).click();
      // The first request is passed on (the settings reach the running server within 150 ms).
      await eventually(async () => (await curl(`http://127.0.0.1:${samplePort}/api/orders/7`)).body).toContain('"from":"real"');
      await tab("Routes");
      const recorded = view.getByRole("navigation", { name: "Routes" }).getByText("/orders/7");
      await recorded.waitFor();
      await recorded.click();
      expect(await view.getByRole("textbox", { name: "Description" }).inputValue()).toBe("Recorded response");
      const callsBefore = realCalls;
      const mocked = await curl(`http://127.0.0.1:${samplePort}/api/orders/7`, "-i");
      expect(mocked.body).toContain('"from": "real"');
      expect(mocked.body.toLowerCase()).not.toContain("set-cookie");
      expect(realCalls).toBe(callsBefore);
      await shot("10-recorded");
    } finally {
      real.close();
    }
  });

  it("takes the port as a user types it: digits only, empty while retyped, and a number no listener can take refused", async () => {
    const stop = header().getByRole("button", { name: "Stop" });
    if (await stop.isVisible()) await stop.click();
    await tab("Settings");
    const field = view.getByRole("textbox", { name: "Port" });
    const refused = view.getByRole("alert").filter({ hasText: "Enter a port from 0 to 65535." });
    await field.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    expect(await field.inputValue()).toBe("");
    await page.keyboard.type("-4e3");
    expect(await field.inputValue()).toBe("43");
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("4000");
    expect(await field.inputValue()).toBe("4000");
    await page.keyboard.type("0");
    expect(await field.inputValue()).toBe("40000");
    await page.keyboard.type("0");
    await refused.waitFor();
    await shot("mock-port-refused");
    // Leaving the field shows the port the server keeps: the last one a listener can take.
    await view.getByRole("textbox", { name: "Base path" }).click();
    expect(await field.inputValue()).toBe("40000");
    expect(await refused.count()).toBe(0);
    await field.fill(String(samplePort));
    await tab("Routes");
  });

  it("exports a server as a file of its own format", async () => {
    await tab("Settings");
    const [download] = await Promise.all([page.waitForEvent("download"), view.getByRole("button", { name: "Export JSON" }).click()]);
    expect(download.suggestedFilename()).toBe("Sample_API.mock.json");
    const exported = JSON.parse(readFileSync(await download.path(), "utf8")) as { kind: string; server: { name: string; port: number; routes: unknown[] } };
    expect(exported).toMatchObject({ kind: "quorvelin-mock-server", version: 1, server: { name: "Sample API", port: samplePort } });
    await tab("Routes");
  });

  it("draws a long route list by the rows in view, keeps an edit far down, and logs a flood of requests with their count", async () => {
    const port = await freePort();
    const routes = Array.from({ length: 150 }, (_, n) => ({ path: `/r/${n}`, method: "GET", responses: [{ status: 200, body: `{"n": ${n}}`, isDefault: true }] }));
    const file = JSON.stringify({ kind: "quorvelin-mock-server", version: 1, server: { name: "Long list", port, routes } });
    await view.getByTestId("mock-import-input").setInputFiles({ name: "long.mock.json", mimeType: "application/json", buffer: Buffer.from(file) });
    await header().getByText("Long list").waitFor();
    const list = view.getByRole("navigation", { name: "Routes" });
    await list.getByText("/r/0", { exact: true }).waitFor();
    const drawn = await list.getByRole("listitem").count();
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(100);

    await list.locator("ul").evaluate((rows) => (rows.scrollTop = rows.scrollHeight));
    await list.getByText("/r/149", { exact: true }).click();
    await view.getByRole("textbox", { name: "Description" }).pressSequentially("far down");
    await list.getByText("far down").waitFor();
    const store = join(dataHome, "invalid.tolvaro.quorvelin", "mock-servers.json");
    await eventually(async () => readFileSync(store, "utf8")).toContain('"description":"far down"');

    await startShown();
    await tab("Logs");
    // More than the log keeps, as fast as a pool of loopback connections sends them.
    const agent = new Agent({ keepAlive: true, maxSockets: 16 });
    const one = (n: number) =>
      new Promise<void>((done) => {
        const call = httpRequest({ host: "127.0.0.1", port, agent, path: `/r/${n % 150}` }, (answer) => answer.resume().on("end", done));
        call.on("error", () => done());
        call.end();
      });
    let next = 0;
    await Promise.all(Array.from({ length: 16 }, async () => {
      while (next < 1200) await one(next++);
    }));
    agent.destroy();
    await view.getByText("1000 requests", { exact: true }).waitFor();
    await view.getByRole("tab", { name: /^Logs\s*1000/ }).waitFor();
    const rows = view.getByTestId("mock-log-row");
    expect(await rows.count()).toBeGreaterThan(5);
    expect(await rows.count()).toBeLessThan(100);
    expect(await rows.first().textContent()).toMatch(/GET\/r\/\d+200mock/);
    await shot("11-log-flood");
    await header().getByRole("button", { name: "Stop" }).click();
  });

  it("keeps an edit made just before the page goes away", async () => {
    await view.getByRole("complementary", { name: "Mock servers" }).getByText("Sample API").click();
    await tab("Settings");
    await view.getByRole("textbox", { name: "Name", exact: true }).fill("Sample API kept");
    await view.getByRole("switch", { name: "Start when the app opens" }).click();
    // Reloaded at once: the 400 ms wait is cut short by the page's going away.
    await page.reload();
    view = page.getByTestId("mocks-view");
    await view.getByRole("complementary", { name: "Mock servers" }).getByText("Sample API kept").waitFor();
  });

  it("finds the servers after the program restarts, the auto-start one answering", async () => {
    await context.close();
    await env.close();
    const second = await start();
    if (typeof second === "string") throw new Error(second);
    env = second;
    // This time as a user reaches it: a guest in the workbench switches to the Mocks view.
    await openView("/");
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: "Mocks" }).click();
    view = page.locator("body");
    const list = view.getByRole("complementary", { name: "Mock servers" });
    await list.getByText("Sample API kept").waitFor();
    await list.getByText("Swagger Petstore").waitFor();
    await eventually(async () => (await curl(`http://127.0.0.1:${samplePort}/api/users/3?role=admin`).catch(() => ({ body: "", status: 0 }))).status).toBe(200);
    expect(JSON.parse((await curl(`http://127.0.0.1:${samplePort}/api/users/3?role=admin`)).body)).toMatchObject({ id: 3, role: "admin" });
    expect((await curl(`http://127.0.0.1:${samplePort}/api/users/0`)).status).toBe(404);
    // The imported server was not marked and stays stopped.
    expect((await curl(`http://127.0.0.1:${importPort}/v1/pets`).catch(() => ({ status: 0 }))).status).toBe(0);
    await shot("09-after-restart");
  }, 60_000);
});
