// Starts what a browser test needs: the cloud stand-in, the real back end with its browser
// carrier (`quorvelin --serve`) and Chromium. Gives null with the reason when the back end cannot
// serve pages, so the tests can say why they skip.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { startCloudStandin, type CloudStandin } from "../../tests/cloud_standin/server.mjs";

const SERVING_LINE = /Quorvelin is serving on (http:\/\/127\.0\.0\.1:(\d+)\/)#token=([0-9a-f]{64})/;
const START_LIMIT_MS = 15_000;

export interface BrowserEnvironment {
  standin: CloudStandin;
  browser: Browser;
  /** The page address without the secret, e.g. "http://127.0.0.1:43121/". */
  origin: string;
  /** The address of a path with the secret in its fragment, as the back end prints it. */
  entry(path?: string): string;
  /** Ends the back end (SIGTERM) while the browser and the stand-in stay; close() still cleans up. */
  stopBackEnd(): Promise<void>;
  close(): Promise<void>;
}

function waitForServingLine(child: ChildProcess): Promise<RegExpMatchArray | string> {
  return new Promise((done) => {
    let output = "";
    const timer = setTimeout(() => finish(`no serving line within ${START_LIMIT_MS / 1000} s; it printed: ${output.trim() || "(nothing)"}`), START_LIMIT_MS);
    function finish(result: RegExpMatchArray | string) {
      clearTimeout(timer);
      child.stdout?.removeAllListeners("data");
      child.removeAllListeners("exit");
      done(result);
    }
    child.stdout?.on("data", (chunk: Buffer) => {
      output += chunk.toString("utf8");
      const match = SERVING_LINE.exec(output);
      if (match) finish(match);
    });
    child.stderr?.on("data", (chunk: Buffer) => (output += chunk.toString("utf8")));
    child.on("exit", (code) => finish(`it exited with status ${code}: ${output.trim()}`));
  });
}

function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const force = setTimeout(() => child.kill("SIGKILL"), 5_000);
    child.once("exit", () => {
      clearTimeout(force);
      done();
    });
    child.kill("SIGTERM");
  });
}

export interface EnvironmentOptions {
  /** Extra environment variables for the back end (a stand-in PowerShell, a trust store...). */
  backEndEnv?: Record<string, string>;
}

export async function startBrowserEnvironment(options: EnvironmentOptions = {}): Promise<BrowserEnvironment | string> {
  const binary = resolve(process.env.QUORVELIN_BIN ?? join(__dirname, "../../build/release/src/quorvelin"));
  if (!existsSync(binary)) return `the back end ${binary} is not built`;
  const dataHome = mkdtempSync(join(tmpdir(), "quorvelin-ui-"));
  const standin = await startCloudStandin();
  const backEnd = spawn(binary, ["--serve"], {
    env: {
      ...process.env,
      QUORVELIN_API_URL: standin.apiUrl,
      XDG_DATA_HOME: dataHome,
      // The update check stays on this machine: the stand-in offers no update unless a test serves one.
      QUORVELIN_UPDATE_ENDPOINT: process.env.QUORVELIN_UPDATE_ENDPOINT ?? `${standin.origin}/__updates/latest.json`,
      ...options.backEndEnv,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const cleanUp = async () => {
    await stop(backEnd);
    await standin.close();
    rmSync(dataHome, { recursive: true, force: true });
  };
  const serving = await waitForServingLine(backEnd);
  if (typeof serving === "string") {
    await cleanUp();
    return `\`quorvelin --serve\` does not serve the interface yet (${serving})`;
  }
  backEnd.stdout?.resume();
  backEnd.stderr?.resume();
  const [, origin, , token] = serving;
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // Pages that tests serve under the back end's origin must still reach its loopback socket.
      "--disable-features=LocalNetworkAccessChecks",
    ],
  });
  return {
    standin,
    browser,
    origin,
    entry: (path = "/") => `${origin.replace(/\/$/, "")}${path}#token=${token}`,
    stopBackEnd: () => stop(backEnd),
    close: async () => {
      await browser.close();
      await cleanUp();
    },
  };
}

export async function control(standin: CloudStandin, path: string, body: unknown = {}): Promise<void> {
  await fetch(`${standin.origin}/__control/${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
}
