// The window suite's screen: a virtual display (Xvfb) with a small window manager (openbox), so
// that maximise, focus and the window manager's close behave as on a desktop. Started once for
// the whole run; DISPLAY names it for every test file. The benchmark starts its own, with the
// screen's pixels in a file it can read.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";

export const WINDOW_SUITE_SKIP = "QUORVELIN_WINDOW_SUITE_SKIP";
export const NEEDED = ["/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/WebKitWebDriver", "/usr/bin/xdotool"];

function displayNumber(xvfb: ChildProcess): Promise<string> {
  return new Promise((done, failed) => {
    let text = "";
    const timer = setTimeout(() => failed(new Error("Xvfb named no display within 10 s")), 10_000);
    (xvfb.stdio[3] as NodeJS.ReadableStream).on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) {
        clearTimeout(timer);
        done(text.trim());
      }
    });
    xvfb.once("exit", (code) => failed(new Error(`Xvfb ended with status ${code}`)));
  });
}

export interface Display {
  /** The value for DISPLAY. */
  name: string;
  stop(): void;
}

/**
 * A 1280 × 800 screen with a black root and a window manager. With `framebufferDir`, the screen's
 * pixels are also kept in that folder's file Xvfb_screen0 (XWD format), updated as it draws.
 */
export async function startDisplay(framebufferDir?: string): Promise<Display> {
  const framebuffer = framebufferDir ? ["-fbdir", framebufferDir] : [];
  const xvfb = spawn("/usr/bin/Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-br", "-nolisten", "tcp", ...framebuffer], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const name = `:${await displayNumber(xvfb)}`;
  const manager = spawn("/usr/bin/openbox", [], { env: { ...process.env, DISPLAY: name }, stdio: "ignore" });
  await new Promise((done) => setTimeout(done, 300));
  return {
    name,
    stop: () => {
      manager.kill("SIGTERM");
      xvfb.kill("SIGTERM");
    },
  };
}

export default async function setup(): Promise<() => void> {
  const missing = NEEDED.filter((program) => !existsSync(program));
  if (missing.length > 0) {
    process.env[WINDOW_SUITE_SKIP] = `missing ${missing.join(", ")} (scripts/install-deps.sh installs them)`;
    return () => {};
  }
  const display = await startDisplay();
  process.env.DISPLAY = display.name;
  return display.stop;
}
