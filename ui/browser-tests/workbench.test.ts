// The workbench in real Chromium against `quorvelin --serve`: a guest's tabs, saving into the
// workspace, and sending to a local server started here (a form with a picked file too).
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { typeUrl } from "./devPages";
import { control, startBrowserEnvironment } from "./environment";
import { useLocalServer } from "./localServer";

// The update check asks a local stand-in, so no lookup leaves the machine. It has nothing to offer
// unless a test sets a release, whose package carries a signature that cannot verify.
let release: Record<string, unknown> | null = null;
const updateEndpoint = createServer((request, response) => {
  if (request.url === "/package") return response.end("not a signed package");
  if (!release) return response.writeHead(204).end();
  response.setHeader("Content-Type", "application/json");
  response.end(JSON.stringify(release));
});
await new Promise<void>((done) => updateEndpoint.listen(0, "127.0.0.1", done));
process.env.QUORVELIN_UPDATE_ENDPOINT = `http://127.0.0.1:${(updateEndpoint.address() as AddressInfo).port}/latest.json`;

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

/** A part of a multipart form as the local server read it. */
interface ReceivedPart {
  name: string;
  filename: string | null;
  type: string | null;
  bytes: number[] | null;
  text: string | null;
}
const uploads: (ReceivedPart[] | string)[] = [];

/** Each form posted to /upload, parsed by the platform's own form reader; what it could not read, as text. */
async function readUpload(request: IncomingMessage): Promise<ReceivedPart[] | string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  const body = Buffer.concat(chunks);
  let form: FormData;
  try {
    form = await new Response(body, { headers: { "content-type": request.headers["content-type"] ?? "" } }).formData();
  } catch (error) {
    return `${String(error)} (Content-Type ${request.headers["content-type"]}): ${body.toString("latin1")}`;
  }
  const parts: ReceivedPart[] = [];
  for (const [name, value] of form.entries()) {
    if (typeof value === "string") parts.push({ name, filename: null, type: null, bytes: null, text: value });
    else parts.push({ name, filename: value.name, type: value.type, bytes: [...new Uint8Array(await value.arrayBuffer())], text: null });
  }
  return parts;
}

/** Answers /json at once, /slow after ten seconds (unless the client goes away first) and keeps each /upload. */
function localServer(): Server {
  return createServer(async (request, response) => {
    const path = new URL(request.url ?? "/", "http://local").pathname;
    if (path === "/upload") uploads.push(await readUpload(request));
    if (path === "/slow") {
      const timer = setTimeout(() => response.end("late"), 10_000);
      response.on("close", () => clearTimeout(timer));
      return;
    }
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ greeting: "hello", items: [1, 2], nested: { ok: true } }));
  });
}

describe.skipIf(env === null)("the workbench in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;
  const local = useLocalServer(localServer);

  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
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
  });

  const continueAsGuest = async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await tab("New Request").waitFor();
  };

  const openTabs = () => page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab");
  // A tab reads its method, then its name.
  const tab = (name: string) => page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab", { name: new RegExp(`^(GET\\s?)?${name.replace(/[()]/g, "\\$&")}$`) });
  const tabNames = () => openTabs().allTextContents();
  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/workbench-${name}.png` });
  };
  const guestWorkspaces = async () => JSON.parse((await page.evaluate(() => localStorage.getItem("quorvelin_guest_workspaces"))) ?? "[]");
  const setUrl = (url: string) => typeUrl(page, url);

  /** A fresh cloud stand-in with one user, signed in on the workbench with a synced first workspace. */
  const signInFresh = async (email: string, name: string) => {
    await control(env!.standin, "reset");
    await control(env!.standin, "users", { email, password: "pw-123456", name });
    await page.goto(env!.entry("/login"));
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Password").fill("pw-123456");
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByText("My Workspace").waitFor();
    await page.getByRole("status", { name: "Synced" }).waitFor();
  };

  it("a guest works in tabs: new, duplicate, close with a question, and a reload keeps the saved request", async () => {
    await continueAsGuest();
    await page.getByText("My Workspace").waitFor();
    expect(await tabNames()).toEqual(["GETNew Request"]);
    expect(await tab("New Request").getAttribute("aria-selected")).toBe("true");
    await shot("first-tab");

    await page.getByRole("button", { name: "Open new tab" }).click();
    expect(await openTabs().count()).toBe(2);
    expect(await openTabs().nth(1).getAttribute("aria-selected")).toBe("true");

    await openTabs().first().click({ button: "right" });
    await page.getByRole("menuitem", { name: "Duplicate Tab" }).click();
    expect(await tabNames()).toEqual(["GETNew Request", "GETNew Request (Copy)", "GETNew Request"]);
    expect(await tab("New Request (Copy)").getAttribute("aria-selected")).toBe("true");
    await page.getByRole("img", { name: "Unsaved changes" }).waitFor();
    await shot("duplicated");

    // Another view and back: the tabs are as they were.
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: "Workspaces" }).click();
    await page.getByRole("region", { name: "Workspaces" }).waitFor();
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: "Home" }).click();
    expect(await tabNames()).toEqual(["GETNew Request", "GETNew Request (Copy)", "GETNew Request"]);

    await tab("New Request (Copy)").hover();
    await page.getByRole("button", { name: "Close New Request (Copy)" }).click();
    const question = page.getByRole("dialog", { name: "Unsaved Changes" });
    await question.getByText('"New Request (Copy)" has unsaved changes. Are you sure you want to close it?').waitFor();
    await shot("close-question");
    await question.getByRole("button", { name: "Cancel" }).click();
    expect(await openTabs().count()).toBe(3);
    await page.getByRole("button", { name: "Close New Request (Copy)" }).click();
    await page.getByRole("dialog", { name: "Unsaved Changes" }).getByRole("button", { name: "Close without Saving" }).click();
    expect(await tabNames()).toEqual(["GETNew Request", "GETNew Request"]);

    // The active tab is saved into the workspace under a name.
    await setUrl(`${local.base}/json`);
    await page.keyboard.press("ControlOrMeta+s");
    const prompt = page.getByRole("dialog", { name: "Save Request" });
    await prompt.getByLabel("Name").fill("Local JSON");
    await shot("name-prompt");
    await prompt.getByRole("button", { name: "Save" }).click();
    await tab("Local JSON").waitFor();
    await expect.poll(async () => (await guestWorkspaces())[0]?.collections?.map((node: { name: string }) => node.name)).toEqual(["Local JSON"]);
    const [saved] = (await guestWorkspaces())[0].collections;
    expect(saved.request.url).toBe(`${local.base}/json`);

    // Tabs live in memory only: a reload starts again from the first tab, with the workspace kept.
    await page.reload();
    await tab("New Request").waitFor();
    expect(await tabNames()).toEqual(["GETNew Request"]);
    expect((await guestWorkspaces())[0].collections.map((node: { name: string }) => node.name)).toEqual(["Local JSON"]);

    // Closing the only tab shows the start page; its first action opens a tab again.
    await page.getByRole("button", { name: "Close New Request" }).click();
    await page.getByText("A precise HTTP client for developers.").waitFor();
    await shot("start-page");
    await page.getByRole("button", { name: /^New request .+/ }).click();
    await tab("New Request").waitFor();

    // The guest's menu: "Local mode", and "Sign In" ends the guest session.
    await page.getByRole("button", { name: "Guest" }).click();
    await page.getByText("Local mode").waitFor();
    await page.getByRole("menuitem", { name: "Sign In" }).click();
    await page.getByRole("heading", { name: "Welcome" }).waitFor();
    expect(new URL(page.url()).pathname).toBe("/login");
  });

  it("a tab strip that scrolls sideways shows no scroll bar", async () => {
    await continueAsGuest();
    await page.getByText("My Workspace").waitFor();
    for (let n = 0; n < 14; n++) await page.getByRole("button", { name: "Open new tab" }).click();
    // Headless Chromium draws no scroll bars at all, so the strip's own style is what shows it.
    const strip = await page.getByRole("tablist", { name: "Open tabs" }).evaluate((list) => ({
      scrolls: list.scrollWidth > list.clientWidth,
      scrollbarWidth: getComputedStyle(list).scrollbarWidth,
    }));
    expect(strip).toEqual({ scrolls: true, scrollbarWidth: "none" });
  });

  it("a guest sends a GET to a local server and reads status, time, size and the pretty JSON body", async () => {
    await continueAsGuest();
    await setUrl(`${local.base}/json`);
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByText("200").first().waitFor();
    await page.getByText("OK", { exact: true }).first().waitFor();
    expect(await page.getByTitle("Response time").textContent()).toMatch(/^\d+\s*ms$/);
    expect(await page.getByTitle("Response size").textContent()).toMatch(/^\d+ B$/);
    await page.getByText('"greeting"').waitFor();
    const body = await page.locator(".cm-content, pre").filter({ hasText: '"greeting"' }).first().innerText();
    expect(body).toContain('"greeting": "hello"');
    expect(body).toContain('"ok": true');
    await shot("sent");
    // The send's history entry is saved at once, so a reload or a closed window keeps it.
    await expect.poll(async () => (await guestWorkspaces())[0].history.length).toBe(1);
  });

  it("a form-data body sends a picked file with its name, type and bytes beside the text field", async () => {
    await continueAsGuest();
    await setUrl(`${local.base}/upload`);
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
    await shot("form-file");

    uploads.length = 0;
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => uploads.length).toBe(1);
    expect(uploads[0]).toEqual([
      { name: "name", filename: null, type: null, bytes: null, text: "Ana Sá" },
      { name: "avatar", filename: "photo.png", type: "image/png", bytes, text: null },
    ]);
    await page.getByText("200").first().waitFor();
  });

  it("a slow request is cancelled and says so", async () => {
    await continueAsGuest();
    await setUrl(`${local.base}/slow`);
    // ⌘↵ (Control+Enter here) sends from the address field.
    await page.keyboard.press("ControlOrMeta+Enter");
    await page.getByRole("status").filter({ hasText: "Sending request" }).waitFor();
    await shot("sending");
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByText("Cancelled").first().waitFor();
    await page.getByText("Request was cancelled by user").first().waitFor();
    await page.getByRole("button", { name: "Send" }).waitFor();
    await shot("cancelled");
  });

  it("a signed-in user's workspace lives in the cloud: created on first start, saved whole, the mark going from saving to saved", async () => {
    await signInFresh("ana@example.test", "Ana");

    await setUrl(`${local.base}/json`);
    await page.getByRole("button", { name: "Save request (⌘S)" }).click();
    const prompt = page.getByRole("dialog", { name: "Save Request" });
    await prompt.getByLabel("Name").fill("In the cloud");
    await prompt.getByRole("button", { name: "Save" }).click();
    await page.getByRole("status", { name: "Saved" }).waitFor();
    await shot("cloud-saved");
    await page.getByRole("status", { name: "Synced" }).waitFor();

    const requests: { method: string; path: string; authorization: string | null; body: Record<string, unknown> }[] = await (
      await fetch(`${env!.standin.origin}/__control/requests`)
    ).json();
    const created = requests.filter((r) => r.method === "POST" && r.path === "/workspaces");
    expect(created).toHaveLength(1);
    expect(created[0].body).toMatchObject({ name: "My Workspace", description: "Default workspace", collectionsJson: "[]" });
    const puts = requests.filter((r) => r.method === "PUT");
    expect(puts).toHaveLength(1);
    expect(puts[0].authorization).toMatch(/^Bearer /);
    expect(JSON.parse(String(puts[0].body.collectionsJson))).toEqual([expect.objectContaining({ type: "request", name: "In the cloud" })]);
  });

  it("leaving the workbench asks about a dirty tab, and the history recorded since the last save survives the way back", async () => {
    await signInFresh("bea@example.test", "Bea");

    const sidebarTab = (name: string) => page.getByRole("tablist", { name: "Sidebar tabs" }).getByRole("tab", { name });
    await setUrl(`${local.base}/json`);
    for (let n = 0; n < 3; n++) {
      await page.getByRole("button", { name: "Send" }).click();
      await sidebarTab("History").click();
      await page.getByText(`${n + 1} entries`).waitFor();
      await sidebarTab("Collections").click();
    }
    const openSettings = async () => {
      await page.getByRole("button", { name: "Bea" }).click();
      await page.getByRole("menuitem", { name: "Settings" }).click();
    };
    await openSettings();
    const question = page.getByRole("dialog", { name: "Unsaved Changes" });
    await question.getByText('"New Request" has unsaved changes. Are you sure you want to close it?').waitFor();
    await shot("leave-question");
    await question.getByRole("button", { name: "Cancel" }).click();
    expect(new URL(page.url()).pathname).toBe("/");
    expect(await page.getByLabel("Request URL").inputValue()).toBe(`${local.base}/json`);

    await openSettings();
    await question.getByRole("button", { name: "Close without Saving" }).click();
    await page.getByRole("button", { name: "Back" }).waitFor();
    expect(new URL(page.url()).pathname).toBe("/settings");
    await page.goBack();
    await page.getByText("My Workspace").waitFor();
    await sidebarTab("History").click();
    await page.getByText("3 entries").waitFor();
    const requests: { method: string; body: Record<string, unknown> }[] = await (await fetch(`${env!.standin.origin}/__control/requests`)).json();
    const saved = requests.filter((r) => r.method === "PUT").at(-1);
    expect(JSON.parse(String(saved?.body.historyJson))).toHaveLength(3);
  });

  it("a guest signing in from a dirty tab is asked first, and the history is saved by then", async () => {
    await continueAsGuest();
    await setUrl(`${local.base}/json`);
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByText("200").first().waitFor();
    const signIn = async () => {
      await page.getByRole("button", { name: "Guest" }).click();
      await page.getByRole("menuitem", { name: "Sign In" }).click();
    };
    await signIn();
    const question = page.getByRole("dialog", { name: "Unsaved Changes" });
    await question.getByRole("button", { name: "Cancel" }).click();
    expect(new URL(page.url()).pathname).toBe("/");
    expect((await guestWorkspaces())[0].history).toHaveLength(1);
    await signIn();
    await question.getByRole("button", { name: "Close without Saving" }).click();
    await page.getByRole("heading", { name: "Welcome" }).waitFor();
    expect((await guestWorkspaces())[0].history).toHaveLength(1);
  });

  it("an offered update: the dialog on the first page, the silent install failing in the workbench, the title bar's check offering it again", async () => {
    const endpoint = `http://127.0.0.1:${(updateEndpoint.address() as AddressInfo).port}`;
    release = { version: "9.9.9", pub_date: "2026-03-05T12:00:00Z", notes: "Novidades\nCorreções", url: `${endpoint}/package`, signature: "bm90IGEgc2lnbmF0dXJl" };
    try {
      await page.goto(env!.entry("/"));
      const offer = page.getByRole("dialog", { name: "Nova atualização disponível" });
      await offer.getByText("Quorvelin 9.9.9 · 5 de março de 2026").waitFor();
      await shot("update-offer");
      await offer.getByRole("button", { name: "Agora não" }).click();

      await page.getByRole("button", { name: "Continue as Guest" }).click();
      const failed = page.getByRole("dialog", { name: "Update Failed" });
      await failed.getByText("Could not install the update.").waitFor();
      await failed.getByRole("button", { name: "OK" }).click();

      const check = page.getByRole("button", { name: "Check for updates" });
      await check.click();
      await offer.getByRole("button", { name: "Atualizar agora" }).click();
      await offer.getByRole("alert").waitFor();
      expect(await offer.getByRole("alert").textContent()).toMatch(/signature/);
      await shot("update-error");
      await offer.getByRole("button", { name: "Agora não" }).click();
      expect(await check.textContent()).toBe("Update available");
    } finally {
      release = null;
    }
  });
});
