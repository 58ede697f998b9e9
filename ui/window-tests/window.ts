// The program in its own window, driven through WebKitWebDriver: one driver per window, started
// with the environment the program should see (its own data, home and download folders), and
// helpers that find the page's controls by their accessible names and press them with real
// pointer events.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { isElement, WebDriverSession, type ElementRef } from "./webdriver";

export const PROGRAM = resolve(process.env.QUORVELIN_BIN ?? join(__dirname, "../../build/release/src/quorvelin"));
const WAIT_MS = 15_000;
// In the page: all the text of a focused field selected, so that what is typed next replaces it
// (an emptied port field would refill itself).
const SELECT_ALL = "const field = arguments[0]; if (field.select) field.select(); else document.execCommand('selectAll');";

export function freePort(): Promise<number> {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
  });
}

/** A user's folders for one program: data, home, configuration, and the download folder user-dirs.dirs names. */
export interface UserFolders {
  root: string;
  env: Record<string, string>;
  downloads: string;
  remove(): void;
}

export function userFolders(downloadsName = "Saved files"): UserFolders {
  const root = mkdtempSync(join(tmpdir(), "quorvelin-window-"));
  const home = join(root, "home");
  const config = join(home, ".config");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/${downloadsName}"\n`);
  return {
    root,
    downloads: join(home, downloadsName),
    // No shader cache: the page's processes may still write one as the program ends.
    env: { HOME: home, XDG_CONFIG_HOME: config, XDG_DATA_HOME: join(root, "data"), XDG_CACHE_HOME: join(root, "cache"), MESA_SHADER_CACHE_DISABLE: "true" },
    remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 5 }),
  };
}

/** The processes whose parent is `pid`, with their command names. */
export function children(pid: number): { pid: number; name: string }[] {
  const found: { pid: number; name: string }[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      if (parent === pid) found.push({ pid: Number(entry), name: stat.slice(stat.indexOf("(") + 1, close) });
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

export function alive(pid: number): boolean {
  return existsSync(`/proc/${pid}`) && !readFileSync(`/proc/${pid}/stat`, "utf8").includes(") Z ");
}

export async function until<T>(what: string, read: () => T | Promise<T>, limit = WAIT_MS): Promise<NonNullable<T>> {
  const end = Date.now() + limit;
  let last: unknown;
  for (;;) {
    try {
      const value = await read();
      if (value !== null && value !== undefined && value !== false) return value as NonNullable<T>;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`${what}: not within ${limit / 1000} s${last ? ` (${String(last)})` : ""}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

// In the page: the first shown element of `kind` whose accessible name is `name` (or matches the
// pattern), inside the first element matching `within` when given.
const FIND = `
const [kind, name, pattern, within] = arguments;
const kinds = { button: 'button,[role=button]', tab: '[role=tab]', menuitem: '[role=menuitem]', field: 'input,textarea,[role=textbox],[role=spinbutton]', dialog: '[role=dialog],[role=alertdialog]', any: '*' };
const root = within ? document.querySelector(within) : document;
if (!root) return null;
const label = (el) => {
  const by = el.getAttribute('aria-labelledby');
  if (by) return by.split(' ').map((id) => document.getElementById(id)?.textContent ?? '').join(' ').trim();
  return (el.getAttribute('aria-label') || el.labels?.[0]?.textContent || el.textContent || el.getAttribute('title') || el.getAttribute('placeholder') || '').trim();
};
const matches = (text) => pattern ? new RegExp(pattern).test(text) : text === name;
return [...root.querySelectorAll(kinds[kind])].find((el) => el.getClientRects().length > 0 && matches(label(el))) ?? null;
`;

export type Kind = "button" | "tab" | "menuitem" | "field" | "dialog" | "any";

/** A WebKitWebDriver on a free port with `args`, once it answers. */
async function startDriver(env: Record<string, string>, args: string[] = []): Promise<{ driver: ChildProcess; base: string; output: () => string }> {
  const port = await freePort();
  let output = "";
  const driver = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`, ...args], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  driver.stdout?.on("data", (chunk: Buffer) => (output += chunk.toString()));
  driver.stderr?.on("data", (chunk: Buffer) => (output += chunk.toString()));
  const base = `http://127.0.0.1:${port}`;
  await until("WebKitWebDriver answers", async () => (await fetch(`${base}/status`)).ok);
  return { driver, base, output: () => output };
}

export class Window {
  private constructor(
    public driver: ChildProcess,
    public session: WebDriverSession,
    /** The program's process. */
    readonly pid: number,
    private output: () => string,
  ) {}

  /** Opens the program's window through a new WebKitWebDriver with `env` added to its environment. */
  static async open(env: Record<string, string>, args = ["--automation"]): Promise<Window> {
    const { driver, base, output } = await startDriver(env);
    const session = await WebDriverSession.create(base, {
      "webkitgtk:browserOptions": { binary: PROGRAM, args },
    });
    const pid = await until("the program runs under the driver", () => children(driver.pid!).find((child) => child.name === "quorvelin")?.pid);
    const window = new Window(driver, session, pid, output);
    await window.loaded();
    return window;
  }

  private loaded(): Promise<boolean> {
    return until("the page loads", () => this.session.execute<boolean>("return document.readyState === 'complete' && !!document.querySelector('#root *')"));
  }

  /**
   * A new session on the running program, through a driver that joins its inspector server: WebKit
   * ends a session whose page process ended, and the program stays open to the next one.
   */
  async reattach(): Promise<void> {
    const environ = readFileSync(`/proc/${this.pid}/environ`, "utf8").split("\0");
    const address = environ.find((entry) => entry.startsWith("WEBKIT_INSPECTOR_SERVER="))?.split("=")[1];
    if (!address) throw new Error("the program has no inspector server");
    this.driver.kill("SIGTERM");
    const { driver, base, output } = await startDriver({}, [`--target=${address}`]);
    this.driver = driver;
    this.output = output;
    this.session = await WebDriverSession.create(base, {});
    await this.loaded();
  }

  /** What the driver and the program printed so far. */
  printed(): string {
    return this.output();
  }

  async find(kind: Kind, name: string | RegExp, within?: string): Promise<ElementRef> {
    const [text, pattern] = typeof name === "string" ? [name, null] : [null, name.source];
    return until(`${kind} "${String(name)}"`, async () => {
      const found = await this.session.execute(FIND, kind, text, pattern, within ?? null);
      return isElement(found) ? found : null;
    });
  }

  /** Clicks the control once it can take the click (a control still moving into place cannot). */
  async press(kind: Kind, name: string | RegExp, within?: string): Promise<void> {
    await until(`a click on ${kind} "${String(name)}"`, async () => {
      try {
        await this.session.click(await this.find(kind, name, within));
        return true;
      } catch (error) {
        if (String(error).includes("element not interactable")) {
          if (process.env.WINDOW_SHOTS) writeFileSync(join(process.env.WINDOW_SHOTS, "not-interactable.png"), await this.session.screenshot());
          return false;
        }
        throw error;
      }
    });
  }

  /** Replaces the text of the field named `name` with `text`: all of it selected, then typed over. */
  async fill(name: string, text: string, within?: string): Promise<void> {
    const field = await this.find("field", name, within);
    await this.session.click(field);
    await this.session.execute(SELECT_ALL, field);
    await this.session.type(field, text);
  }

  pageText(): Promise<string> {
    return this.session.execute<string>("return document.body.innerText");
  }

  async waitForText(text: string | RegExp, limit?: number): Promise<void> {
    await until(`the text "${String(text)}"`, async () => {
      const shown = await this.pageText();
      return typeof text === "string" ? shown.includes(text) : text.test(shown);
    }, limit);
  }

  /** The program's web processes (WebKitGTK's page processes). */
  webProcesses(): number[] {
    return children(this.pid)
      .filter((child) => child.name.startsWith("WebKitWebProces"))
      .map((child) => child.pid);
  }

  /** The X window of the program, for xdotool. */
  xWindow(): string {
    // GTK's own leader window comes first, the shown one last.
    const found = spawnSync("/usr/bin/xdotool", ["search", "--pid", String(this.pid)], { encoding: "utf8", timeout: 10_000 });
    const id = found.stdout.trim().split("\n").pop();
    if (!id) throw new Error(`no X window of the program: ${found.stderr}`);
    return id;
  }

  /** Whether the program's window is on screen: a minimised one is not, whatever its page says. */
  shown(): boolean {
    const found = spawnSync("/usr/bin/xdotool", ["search", "--onlyvisible", "--pid", String(this.pid)], { encoding: "utf8", timeout: 10_000 });
    return found.stdout.trim() !== "";
  }

  xdotool(...args: string[]): void {
    const ran = spawnSync("/usr/bin/xdotool", args, { encoding: "utf8", timeout: 20_000 });
    if (ran.status !== 0) throw new Error(`xdotool ${args.join(" ")}: ${ran.stderr}`);
  }

  /** Waits for the program to end; the driver goes with it. */
  async ended(limit = 10_000): Promise<void> {
    await until("the program ends", () => !alive(this.pid), limit);
  }

  /** Ends whatever still runs. */
  async close(): Promise<void> {
    await this.session.delete().catch(() => {});
    await until("the program ends", () => !alive(this.pid), 5_000).catch(() => process.kill(this.pid, "SIGKILL"));
    this.driver.kill("SIGTERM");
  }
}
