// Environments, the cookie jar editor and the folder runner in real Chromium, through the
// workbench as a guest against `quorvelin --serve` and local echo servers: an environment's
// variable reaches the server and switching environments moves it to the other, cookies added or
// edited by hand are sent, and folders run, one built by the sidebar stopping at its failing test.
import { createServer, type Server } from "node:http";
import { createServer as createNetServer, type AddressInfo, type Server as NetServer, type Socket } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment } from "./environment";
import { workbenchTree } from "./workbenchTree";

// The update check is answered locally, so no lookup leaves the machine.
const updateEndpoint = createServer((_request, response) => response.writeHead(204).end());
await new Promise<void>((done) => updateEndpoint.listen(0, "127.0.0.1", done));

const started = await startBrowserEnvironment({
  backEndEnv: { QUORVELIN_UPDATE_ENDPOINT: `http://127.0.0.1:${(updateEndpoint.address() as AddressInfo).port}/latest.json` },
});
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

interface EchoServer {
  server: Server;
  base: string;
  /** The paths with their queries and the Cookie headers it was asked for, in order; emptied by tests. */
  log: { url: string; cookie: string }[];
}

/** Echoes what arrived: the path with its query, and the Cookie header. `/set-cookie?name=value` sets that cookie. */
async function startEchoServer(): Promise<EchoServer> {
  const log: EchoServer["log"] = [];
  const server = createServer((request, response) => {
    const url = request.url ?? "/";
    const cookie = request.headers.cookie ?? "";
    log.push({ url, cookie });
    const query = new URL(url, "http://127.0.0.1").searchParams;
    if (url.startsWith("/set-cookie")) for (const [name, value] of query) response.setHeader("Set-Cookie", `${name}=${value}; Path=/`);
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ got: url, cookie }));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return { server, base: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, log };
}

function savedRequest(id: string, name: string, url: string, postRequestScript = "", timeout = 10000) {
  return {
    id, name, method: "GET", url, params: [], headers: [],
    auth: { type: "none", bearerToken: "", basicUsername: "", basicPassword: "" },
    bodyType: "none", bodyContent: "", bodyParams: [], followRedirects: true, followOriginalMethod: false,
    followAuthorizationHeader: false, removeRefererOnRedirect: false, timeout, verifySSL: true,
    httpVersion: "default", encodeUrl: true, strictHttpParser: false, disableCookieJar: false,
    useServerCipherSuite: false, disabledTlsProtocols: [], cipherSuites: "", description: "", useProxy: false,
    preRequestScript: "", postRequestScript,
  };
}

describe.skipIf(env === null)("environments, cookies and the runner in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  let echo: EchoServer;
  let other: EchoServer;
  let base: string;
  // Accepts connections and never answers them.
  const silentSockets = new Set<Socket>();
  const silent: NetServer = createNetServer((socket) => {
    silentSockets.add(socket);
    socket.on("close", () => silentSockets.delete(socket));
  });
  let silentBase: string;

  beforeAll(async () => {
    dev = await buildDevInterface();
    echo = await startEchoServer();
    other = await startEchoServer();
    base = echo.base;
    await new Promise<void>((done) => silent.listen(0, "127.0.0.1", done));
    silentBase = `http://127.0.0.1:${(silent.address() as AddressInfo).port}`;
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    for (const { server } of [echo, other].filter(Boolean)) {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    }
    for (const socket of silentSockets) socket.destroy();
    await new Promise((done) => silent.close(done));
    dev?.remove();
    await env?.close();
    await new Promise((done) => updateEndpoint.close(done));
  });

  beforeEach(async () => {
    await context?.close();
    context = await env!.browser.newContext({ viewport: { width: 1400, height: 900 } });
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
    echo.log.length = 0;
    other.log.length = 0;
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/environments-${name}.png` });
  };
  const guestWorkspaces = async () => JSON.parse((await page.evaluate(() => localStorage.getItem("quorvelin_guest_workspaces"))) ?? "[]");
  const dialog = (name: string) => page.getByRole("dialog", { name });
  const setUrl = async (url: string) => {
    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(url);
  };
  const tree = workbenchTree(() => page);
  const enterAsGuest = async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByRole("tablist", { name: "Open tabs" }).waitFor();
  };
  const paths = (server: EchoServer) => server.log.map((entry) => entry.url);
  const sendAndRead = async () => {
    await page.getByRole("button", { name: "Send" }).click();
    const body = page.locator(".cm-content, pre").filter({ hasText: '"got"' }).first();
    await body.waitFor();
    return body.innerText();
  };

  it("an active environment's variable, then a cookie added by hand, reach the server; a folder of two requests runs", async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByRole("tablist", { name: "Open tabs" }).waitFor();

    // The folder is laid into the guest's stored workspace, as a saved tree would be.
    await expect.poll(async () => (await guestWorkspaces()).length).toBe(1);
    const [stored] = await guestWorkspaces();
    stored.collections = [
      {
        id: "folder-smoke", type: "folder", name: "Smoke", isOpen: false,
        children: [
          { id: "req-one", type: "request", name: "First", request: savedRequest("r1", "First", `${base}/one?who={{name}}`, "pm.environment.set('step', 'one-done');") },
          {
            id: "req-two", type: "request", name: "Second",
            request: savedRequest("r2", "Second", `${base}/two?after={{step}}`, "pm.test('saw the first step', () => pm.expect(pm.response.json().got).to.equal('/two?after=one-done'));"),
          },
        ],
      },
    ];
    await page.evaluate((all) => localStorage.setItem("quorvelin_guest_workspaces", JSON.stringify(all)), [stored]);
    await page.reload();
    await page.getByRole("tablist", { name: "Open tabs" }).waitFor();

    // An environment with a variable, made active, Saved.
    await page.getByRole("button", { name: "No env" }).click();
    const envs = page.getByRole("dialog", { name: /^Environments/ });
    await envs.getByRole("button", { name: "Add Environment" }).click();
    await envs.getByPlaceholder("Environment name").fill("Local");
    await page.keyboard.press("Enter");
    await envs.getByRole("button", { name: /^Add new/ }).click();
    await envs.getByPlaceholder("Key").fill("name");
    await envs.getByPlaceholder("Value").fill("quorvelin-env");
    await envs.getByRole("button", { name: "Set as active: Local" }).click();
    await shot("manager");
    await envs.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Local" }).waitFor();
    expect(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("quorvelin_active_env_")).length)).toBe(1);

    await setUrl(`${base}/echo?who={{name}}`);
    expect(await sendAndRead()).toContain('"/echo?who=quorvelin-env"');

    // A cookie added in the jar editor, its value edited, is sent with the next request.
    await page.getByRole("button", { name: "Cookies" }).click();
    const jar = dialog("Cookie Manager");
    await jar.getByText("No cookies found.").waitFor();
    await jar.getByRole("button", { name: "Add Domain" }).click();
    await page.keyboard.type("127.0.0.1");
    await page.keyboard.press("Enter");
    await jar.getByRole("button", { name: /127\.0\.0\.1/ }).first().click();
    await jar.getByLabel("Value").fill("from-the-jar");
    await shot("cookies");
    await jar.getByRole("button", { name: "Close" }).click();
    expect(await sendAndRead()).toContain('"cookie": "cookie_name=from-the-jar"');

    // The folder runs both requests; the first one's variable reaches the second.
    await page.getByText("Smoke", { exact: true }).hover();
    await page.getByRole("button", { name: "Run folder" }).click();
    const runner = dialog("Runner");
    await runner.getByText("2 requests").waitFor();
    await runner.getByRole("button", { name: "Rodar" }).click();
    await runner.getByRole("button", { name: "Rodar de novo" }).waitFor();
    const rows = runner.getByRole("list", { name: "Requests" }).getByRole("listitem");
    await expect.poll(() => rows.allInnerTexts()).toEqual([expect.stringMatching(/First[\s\S]*200/), expect.stringMatching(/Second[\s\S]*1\/1 testes[\s\S]*200/)]);
    expect(await runner.getByRole("status").innerText()).toMatch(/2\/2[\s\S]*1\/1 testes passaram/);
    await rows.first().getByRole("button").click();
    await runner.getByText("Definiu: {{step}}").waitFor();
    await shot("runner");
    await runner.getByRole("button", { name: "Fechar" }).click();

    // A name the run set that no scope holds becomes a global, as after a normal send.
    await expect
      .poll(async () => (await guestWorkspaces())[0].globalVariables.map((row: { key: string; value: string }) => `${row.key}=${row.value}`))
      .toEqual(["step=one-done"]);
    await page.getByRole("button", { name: "Console", exact: true }).click();
    await page.getByText("[Runner] GET Second → 200", { exact: false }).waitFor();
  });

  it("the gallery's runner with stop-on-failure stops at the failing step and shows its rows' states", async () => {
    await page.goto(env!.entry("/dev/gallery?section=environments"));
    await page.getByRole("button", { name: "Runner" }).click();
    const runner = dialog("Runner");
    await runner.getByText("5 requests").waitFor();
    await runner.getByRole("checkbox", { name: "Parar na primeira falha" }).click();
    await runner.getByRole("button", { name: "Rodar" }).click();
    await runner.getByRole("button", { name: "Parar" }).waitFor();
    expect(await runner.getByRole("button", { name: "Fechar" }).isDisabled()).toBe(true);
    await shot("runner-running");
    await runner.getByText("Interrompido antes do fim").waitFor();
    const rows = await runner.getByRole("list", { name: "Requests" }).getByRole("listitem").allInnerTexts();
    expect(rows[1]).toContain("Cart / Add item");
    expect(rows[2]).toContain("404");
    expect(rows[3]).toContain("expected 200 to equal 201");
    expect(rows[4]).not.toMatch(/ms/);
    await shot("runner-stopped");
    await runner.getByRole("button", { name: "Fechar" }).click();
    await page.getByRole("button", { name: "Cookie Manager" }).click();
    await page.getByPlaceholder("Filter domains...").fill("example");
    await shot("cookies-filtered");
  });
  it("Parar cancels a request to a server that never answers: the run ends at once and sends nothing more", async () => {
    await enterAsGuest();
    await expect.poll(async () => (await guestWorkspaces()).length).toBe(1);
    const [stored] = await guestWorkspaces();
    stored.collections = [
      {
        id: "folder-hang", type: "folder", name: "Hang", isOpen: false,
        children: [
          { id: "req-hang", type: "request", name: "Never", request: savedRequest("r-hang", "Never", `${silentBase}/never`, "", 600_000) },
          { id: "req-after", type: "request", name: "After", request: savedRequest("r-after", "After", `${base}/after`) },
        ],
      },
    ];
    await page.evaluate((all) => localStorage.setItem("quorvelin_guest_workspaces", JSON.stringify(all)), [stored]);
    await page.reload();
    await tree.rowNamed("Hang").hover();
    await tree.rowNamed("Hang").getByRole("button", { name: "Run folder" }).click();
    const runner = dialog("Runner");
    await runner.getByRole("button", { name: "Rodar" }).click();
    await expect.poll(() => silentSockets.size).toBe(1);
    await shot("runner-hanging");
    await runner.getByRole("button", { name: "Parar" }).click();
    await runner.getByText("Interrompido antes do fim").waitFor({ timeout: 3_000 });
    const rows = await runner.getByRole("list", { name: "Requests" }).getByRole("listitem").allInnerTexts();
    expect(rows[0]).toMatch(/Never[\s\S]*ERR/);
    expect(rows[1]).not.toMatch(/ms/);
    // A failed row opens by itself.
    await runner.getByText("Request was cancelled by user").waitFor();
    await shot("runner-cancelled");
    await runner.getByRole("button", { name: "Fechar" }).click();
    await dialog("Runner").waitFor({ state: "detached" });
    expect(paths(echo)).toEqual([]);
  });

  it("a folder built by the sidebar runs in order and, stopping on failure, sends nothing after the failing test", async () => {
    await enterAsGuest();
    await tree.newFolder("Smoke");
    await tree.newFolder("Archive");
    await tree.saveRequestAs("One", `${base}/one?n=1`);
    // The second request carries a post-response test the server's 200 fails.
    await page.getByRole("button", { name: "Open new tab" }).click();
    await page.getByRole("tab", { name: "Scripts" }).click();
    await page.getByRole("radio", { name: "Post-response" }).click();
    await page.getByRole("tabpanel").locator(".cm-content").click();
    await page.keyboard.insertText("pm.test('created', () => pm.expect(pm.response.code).to.equal(201));");
    await tree.saveRequestAs("Two", `${base}/two?n=2`);
    for (const [name, path] of [["Three", "three"], ["Stray", "stray"]]) {
      await page.getByRole("button", { name: "Open new tab" }).click();
      await tree.saveRequestAs(name, `${base}/${path}?n=${name}`);
    }
    expect(await tree.storedShape()).toBe("Smoke[] Archive[] One Two Three Stray");
    expect((await tree.stored()).find((n) => n.name === "Two")?.request?.postRequestScript).toContain("pm.test('created'");

    // Each request dropped into the middle of the folder's row goes to the folder's end.
    for (const name of ["One", "Two", "Three", "Stray"]) await (await tree.drag(name, { name: "Smoke" }, 0.5)).drop();
    await expect.poll(tree.storedShape).toBe("Smoke[One Two Three Stray] Archive[]");
    // From one folder into another, once the first is expanded.
    await tree.rowNamed("Smoke").click();
    await tree.rowNamed("Stray").waitFor();
    await (await tree.drag("Stray", { name: "Archive" }, 0.5)).drop();
    await expect.poll(tree.storedShape).toBe("Smoke[One Two Three] Archive[Stray]");
    expect(echo.log).toEqual([]);

    await tree.rowNamed("Smoke").hover();
    await tree.rowNamed("Smoke").getByRole("button", { name: "Run folder" }).click();
    const runner = dialog("Runner");
    await runner.getByText("3 requests").waitFor();
    await runner.getByRole("checkbox", { name: "Parar na primeira falha" }).click();
    await runner.getByRole("button", { name: "Rodar" }).click();
    await runner.getByText("Interrompido antes do fim").waitFor();
    await runner.getByRole("button", { name: "Rodar de novo" }).waitFor();
    const rows = await runner.getByRole("list", { name: "Requests" }).getByRole("listitem").allInnerTexts();
    expect(rows[0]).toMatch(/One[\s\S]*200/);
    expect(rows[1]).toMatch(/Two[\s\S]*0\/1 testes/);
    expect(rows[2]).toContain("Three");
    expect(rows[2]).not.toMatch(/200|ms/);
    expect(await runner.getByRole("status").innerText()).toMatch(/2\/3[\s\S]*0\/1 testes passaram/);
    await shot("runner-stopped-on-failure");
    // The server saw the first two and nothing after them.
    await page.waitForTimeout(300);
    expect(paths(echo)).toEqual(["/one?n=1", "/two?n=2"]);
  });

  it("switching the active environment points {{host}} at the other server", async () => {
    await enterAsGuest();
    await page.getByRole("button", { name: "No env" }).click();
    const envs = page.getByRole("dialog", { name: /^Environments/ });
    for (const [name, server] of [["Alpha", echo], ["Beta", other]] as const) {
      await envs.getByRole("button", { name: "Add Environment" }).click();
      await envs.getByPlaceholder("Environment name").fill(name);
      await page.keyboard.press("Enter");
      await envs.getByRole("button", { name: /^Add new/ }).click();
      await envs.getByPlaceholder("Key").fill("host");
      await envs.getByPlaceholder("Value").fill(server.base.replace("http://", ""));
    }
    await envs.getByRole("button", { name: "Set as active: Alpha" }).click();
    await envs.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Alpha" }).waitFor();

    await setUrl("http://{{host}}/where?via={{host}}");
    await page.getByRole("button", { name: "Send" }).click();
    const where = (server: EchoServer) => `/where?via=${encodeURIComponent(server.base.replace("http://", ""))}`;
    await expect.poll(() => paths(echo)).toEqual([where(echo)]);
    expect(paths(other)).toEqual([]);

    await page.getByRole("button", { name: "Alpha" }).click();
    await envs.getByRole("button", { name: "Set as active: Beta" }).click();
    await envs.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Beta" }).waitFor();
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => paths(other)).toEqual([where(other)]);
    expect(paths(echo)).toEqual([where(echo)]);
    await shot("switched");
  });

  it("a cookie the server set, its value edited in the jar, is sent with the new value", async () => {
    await enterAsGuest();
    await setUrl(`${base}/set-cookie?session=first`);
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => paths(echo)).toEqual(["/set-cookie?session=first"]);

    await page.getByRole("button", { name: "Cookies" }).click();
    const jar = dialog("Cookie Manager");
    await jar.getByRole("button", { name: /127\.0\.0\.1/ }).first().click();
    const cookie = jar.getByRole("group", { name: "Cookie session" });
    expect(await cookie.getByLabel("Value").inputValue()).toBe("first");
    await cookie.getByLabel("Value").fill("edited");
    await shot("cookie-edited");
    await jar.getByRole("button", { name: "Close" }).click();

    await setUrl(`${base}/after?n=1`);
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => echo.log.at(-1)).toEqual({ url: "/after?n=1", cookie: "session=edited" });
  });
});
