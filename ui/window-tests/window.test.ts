// The program's own window as its users run it, driven through WebKitWebDriver under a virtual
// display with a window manager: a guest's send, a mock server, the proxy, downloads, a page
// process that ends, a second start, typing with real keys, the window's buttons and its close.
import { execFile, spawn, spawnSync } from "node:child_process";
import { promisify } from "node:util";
import { createServer, type IncomingMessage, type Server } from "node:http";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startCloudStandin, type CloudStandin } from "../../tests/cloud_standin/server.mjs";
import { WINDOW_SUITE_SKIP } from "./display";
import { alive, freePort, PROGRAM, until, userFolders, Window, type UserFolders } from "./window";

const skipped = process.env[WINDOW_SUITE_SKIP] ?? (existsSync(PROGRAM) ? null : `${PROGRAM} is not built`);
if (skipped) console.warn(`Skipping the window tests: ${skipped}`);

// A body past the 3 MB the viewer shows: a download must hold all of it, not the part shown.
const BIG_BODY = JSON.stringify({ rows: Array.from({ length: 60_000 }, (_, n) => ({ n, text: `row ${n} ✓ ünïcödé` })) });
const BIG_NAME = "rows.json";
// As large, said to be JSON, and cut short: it does not parse.
const BROKEN_BODY = BIG_BODY.slice(0, -2);

/** The local server every request goes to; it keeps what it received. */
function startLocalServer(): Promise<{ server: Server; port: number; received: string[] }> {
  const received: string[] = [];
  const server = createServer((request: IncomingMessage, response) => {
    received.push(request.url ?? "");
    if (new URL(request.url ?? "/", "http://local").pathname === "/broken") {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(BROKEN_BODY);
      return;
    }
    if (new URL(request.url ?? "/", "http://local").pathname === "/big") {
      response.writeHead(200, { "Content-Type": "application/json", "Content-Disposition": `attachment; filename="${BIG_NAME}"` });
      response.end(BIG_BODY);
      return;
    }
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ greeting: "hello from the window test", path: request.url }));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done({ server, port: (server.address() as { port: number }).port, received })));
}

/** The files of the download folder, newest last. */
function downloads(folders: UserFolders): string[] {
  if (!existsSync(folders.downloads)) return [];
  return readdirSync(folders.downloads).sort();
}

function runProgram(args: string[], env: Record<string, string>) {
  return spawnSync(PROGRAM, args, { env: { ...process.env, ...env }, encoding: "utf8", timeout: 20_000 });
}

describe.skipIf(skipped !== null)("the window", () => {
  let folders: UserFolders;
  let standin: CloudStandin;
  let local: Awaited<ReturnType<typeof startLocalServer>>;
  let window: Window;
  let mockPort: number;
  let proxyPort: number;
  const views = "nav[aria-label=Views]";

  beforeAll(async () => {
    folders = userFolders();
    [standin, local, mockPort, proxyPort] = await Promise.all([startCloudStandin(), startLocalServer(), freePort(), freePort()]);
    folders.env.QUORVELIN_API_URL = standin.apiUrl;
    folders.env.QUORVELIN_UPDATE_ENDPOINT = `${standin.origin}/__updates/latest.json`;
    window = await Window.open(folders.env);
  });

  afterAll(async () => {
    await window?.close();
    local?.server.close();
    await standin?.close();
    folders?.remove();
  });

  const setUrl = async (url: string) => {
    await window.fill("Request URL", url);
  };
  const newTab = () => window.press("button", "Open new tab");

  it("opens on the sign-in page, and a guest sends a request and sees its answer", async () => {
    await window.press("button", "Continue as Guest");
    await window.find("tab", /New Request/);
    await setUrl(`http://127.0.0.1:${local.port}/hello`);
    await window.press("button", /^Send/);
    await window.waitForText("hello from the window test");
    await window.waitForText("200");
    expect(local.received.some((path) => path.startsWith("/hello"))).toBe(true);
  });

  it("saves a response whole into the download folder, under its name, never over a file", async () => {
    await newTab();
    await setUrl(`http://127.0.0.1:${local.port}/big`);
    await window.press("button", /^Send/);
    await window.find("button", "Download response");
    for (let n = 1; n <= 2; n++) {
      await window.press("button", "Download response");
      await until(`download ${n}`, () => downloads(folders).filter((name) => name.endsWith(".json")).length === n);
      // The notice moves the page down: the next click waits for it.
      await window.waitForText(/Saved .* to Saved files/);
    }
    const saved = downloads(folders).filter((name) => name.endsWith(".json"));
    expect(saved).toHaveLength(2);
    for (const name of saved) {
      await until(`${name} whole`, () => readFileSync(join(folders.downloads, name), "utf8").length === BIG_BODY.length);
      expect(readFileSync(join(folders.downloads, name), "utf8")).toBe(BIG_BODY);
    }
  });

  it("shows a large body that claims JSON but does not parse as its text, and Pretty a large one re-indented", async () => {
    const shown = () => window.session.execute<string>("return [...document.querySelectorAll('[data-code-block] .cm-line')].slice(0, 3).map((line) => line.textContent).join('\\n')");
    await newTab();
    await setUrl(`http://127.0.0.1:${local.port}/broken`);
    await window.press("button", /^Send/);
    await until("the broken body as text", async () => (await shown()).startsWith('{"rows":[{"n":0,'));
    expect(await window.pageText()).toContain("TEXT");
    await newTab();
    await setUrl(`http://127.0.0.1:${local.port}/big`);
    await window.press("button", /^Send/);
    await until("the re-indented body", async () => (await shown()) === '{\n  "rows": [\n    {');
    expect(await window.pageText()).toContain("JSON");
  });

  it("starts a mock server from the sample, answers a call to it and exports it as JSON", async () => {
    await window.press("button", "Mocks", views);
    await window.press("button", /Sample API/);
    await window.press("tab", /^Settings/);
    await window.fill("Port", String(mockPort));
    // Twice: the second export finds the first's name taken and takes the next number.
    const before = new Set(downloads(folders));
    for (let n = 1; n <= 2; n++) {
      await window.press("button", "Export JSON");
      await until(`export ${n}`, () => downloads(folders).length === before.size + n);
    }
    const exported = downloads(folders).filter((name) => !before.has(name));
    expect(exported).toEqual([expect.stringMatching(/^[^()]+ \(1\)\.[a-z.]+$/), expect.stringMatching(/^[^()]+\.json$/)]);
    expect(exported[0].replace(" (1)", "")).toBe(exported[1]);
    for (const name of exported) expect(JSON.stringify(JSON.parse(readFileSync(join(folders.downloads, name), "utf8")))).toContain("/users/:id");
    await window.press("tab", /^Routes/);
    await window.press("button", "Start");
    await window.waitForText("Running · alterações aplicadas ao vivo");
    const answer = await fetch(`http://127.0.0.1:${mockPort}/api/users/1`);
    expect(answer.status).toBe(200);
  });

  it("starts the proxy, lists a captured session and exports it as HAR, JSON and cURL", async () => {
    await window.press("button", "Traffic", views);
    await window.fill("Port", String(proxyPort));
    await window.press("button", "Start");
    await window.waitForText("Running");
    // Not spawnSync: the local server answers from this same process.
    const through = await promisify(execFile)("curl", ["-sS", "-m", "10", "--noproxy", "", "-x", `http://127.0.0.1:${proxyPort}`, `http://127.0.0.1:${local.port}/through-the-proxy`]);
    expect(through.stdout).toContain("hello from the window test");
    const row = await until("the captured session", () => window.session.execute("return [...document.querySelectorAll('[data-session-id]')].find((row) => row.textContent.includes('/through-the-proxy')) ?? null"));
    await window.session.contextClick(row as never);
    await window.press("menuitem", "Select for export");
    const exported: Record<string, string> = {};
    for (const format of ["HAR", "JSON", "cURL"]) {
      const before = new Set(downloads(folders));
      await window.press("button", format, "[role=toolbar][aria-label=Export]");
      const name = await until(`the ${format} export`, () => downloads(folders).find((file) => !before.has(file)));
      exported[format] = readFileSync(join(folders.downloads, name), "utf8");
    }
    const url = `http://127.0.0.1:${local.port}/through-the-proxy`;
    expect(JSON.parse(exported.HAR).log.entries.map((entry: { request: { url: string } }) => entry.request.url)).toEqual([url]);
    expect(JSON.stringify(JSON.parse(exported.JSON))).toContain("/through-the-proxy");
    expect(exported.cURL).toContain(url);
  });

  it("loads the page again when its process ends, with the mock server and the proxy still running", async () => {
    const ended = window.webProcesses();
    expect(ended.length).toBeGreaterThan(0);
    for (const pid of ended) process.kill(pid, "SIGKILL");
    // WebKit ends the session whose page went; the program takes the next one.
    await until("the session ends", () => window.session.execute("return 1").then(() => false, () => true));
    await window.reattach();
    await window.waitForText("The page stopped and was loaded again");
    expect(window.webProcesses().some((pid) => !ended.includes(pid))).toBe(true);
    // Still driven: the same session reaches the new page.
    await window.press("button", "Mocks", views);
    await window.waitForText("Running · alterações aplicadas ao vivo");
    expect((await fetch(`http://127.0.0.1:${mockPort}/api/users/1`)).status).toBe(200);
    await window.press("button", "Traffic", views);
    await window.waitForText("Running");
    const text = await window.pageText();
    expect(text.match(/The page stopped and was loaded again/g)).toHaveLength(1);
  });

  it("runs one program per data folder: a second start brings the window forward and ends", async () => {
    const second = runProgram([], folders.env);
    expect(second.stderr).toContain("already running");
    expect(second.status).toBe(0);
    const served = runProgram(["--serve"], folders.env);
    expect(served.status).not.toBe(0);
    expect(served.stderr).toContain(`Quorvelin is already running on the data folder ${join(folders.env.XDG_DATA_HOME, "invalid.tolvaro.quorvelin")}`);

    const other = userFolders();
    try {
      const beside = spawn(PROGRAM, ["--serve"], { env: { ...process.env, ...other.env }, stdio: ["ignore", "pipe", "pipe"] });
      let printed = "";
      beside.stdout.on("data", (chunk: Buffer) => (printed += chunk.toString()));
      await until("a program on another data folder serves", () => printed.includes("Quorvelin is serving on"));
      beside.kill("SIGTERM");
    } finally {
      other.remove();
    }
  });

  it("sends all of a URL typed with real keys at 50 keys a second, then Ctrl+Enter", async () => {
    await window.press("button", "Home", views);
    await newTab();
    const field = await window.find("field", "Request URL");
    await window.session.click(field);
    await window.session.execute("document.execCommand('selectAll'); document.execCommand('delete');");
    const typed = `http://127.0.0.1:${local.port}/typed?first=1&second=two`;
    window.xdotool("type", "--delay", "20", typed);
    await new Promise((done) => setTimeout(done, 300));
    window.xdotool("key", "ctrl+Return");
    await until("the typed request", () => local.received.some((path) => path.startsWith("/typed")));
    expect(local.received.filter((path) => path.startsWith("/typed"))).toEqual(["/typed?first=1&second=two"]);
  });

  it("minimises, maximises and restores with the title bar's buttons", async () => {
    const geometry = async () => window.session.execute<{ width: number; height: number; visible: string }>("return { width: window.outerWidth, height: window.outerHeight, visible: document.visibilityState }");
    const maximised = await geometry();
    await window.press("button", "Maximize");
    await until("restored to a smaller size", async () => (await geometry()).width < maximised.width);
    await window.press("button", "Maximize");
    await until("maximised again", async () => (await geometry()).width === maximised.width);
    await window.press("button", "Minimize");
    // Asked of X, not of the page: a hidden page may hold a script until it is shown again.
    await until("minimised", () => !window.shown());
    window.xdotool("windowactivate", window.xWindow());
    await until("shown again", async () => window.shown() && (await geometry()).visible === "visible");
  });

  it("asks about unsaved tabs at every close, the title bar's and the window manager's, and Cancel keeps the window", async () => {
    // The typed URL left its tab with unsaved changes.
    await window.find("any", "Unsaved changes");
    const titleBar = () => window.press("button", "Close", "header");
    // Alt+F4 is the window manager's close: it asks the program to close its window.
    const windowManager = async () => {
      window.xdotool("windowactivate", "--sync", window.xWindow());
      window.xdotool("key", "alt+F4");
    };
    for (const close of [titleBar, titleBar, windowManager, windowManager, titleBar]) {
      await close();
      await window.find("dialog", /Unsaved Changes/);
      await window.press("button", "Cancel");
      await until("the question closes", async () => !(await window.pageText()).includes("Unsaved Changes"));
      expect(alive(window.pid)).toBe(true);
    }
    await new Promise((done) => setTimeout(done, 500));
    expect(alive(window.pid)).toBe(true);
  });

  it("closes once the user agrees to drop the unsaved tabs", async () => {
    await window.press("button", "Close", "header");
    await window.find("dialog", /Unsaved Changes/);
    // The window may go before the click is answered.
    await window.session.click(await window.find("button", "Close without Saving")).catch(() => {});
    await window.ended();
  });
});

describe.skipIf(skipped !== null)("the window under automation", () => {
  it("ends with the WebDriver session that drives it", async () => {
    const folders = userFolders();
    try {
      const window = await Window.open(folders.env);
      await window.session.delete();
      await window.ended();
      window.driver.kill("SIGTERM");
    } finally {
      folders.remove();
    }
  });
});
