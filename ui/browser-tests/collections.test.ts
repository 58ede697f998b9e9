// The collection tree and Markdown documents in real Chromium against `quorvelin --serve`, through the
// workbench as a guest: folders, saving, dragging, folder settings, deleting, and a document with its preview.
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { startBrowserEnvironment } from "./environment";
import { workbenchTree } from "./workbenchTree";

// The update check asks a local stand-in that has nothing to offer, so no lookup leaves the machine.
const updateEndpoint = createServer((_request, response) => response.writeHead(204).end());
await new Promise<void>((done) => updateEndpoint.listen(0, "127.0.0.1", done));
process.env.QUORVELIN_UPDATE_ENDPOINT = `http://127.0.0.1:${(updateEndpoint.address() as AddressInfo).port}/latest.json`;

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

describe.skipIf(env === null)("the collection tree and documents in Chromium", () => {
  let dev: DevBuild;
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    dev = await buildDevInterface();
    context = await env!.browser.newContext({ viewport: { width: 1400, height: 900 } });
    await dev.serve(context, env!.origin);
    page = await context.newPage();
    page.setDefaultTimeout(10_000);
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    dev?.remove();
    await env?.close();
    await new Promise((done) => updateEndpoint.close(done));
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/collections-${name}.png` });
  };
  const { row, rowNamed, stored, storedShape, drag, saveRequestAs } = workbenchTree(() => page);
  const idOf = async (name: string) => (await rowNamed(name).getAttribute("id"))!.replace("tree-item-", "");
  const tabs = () => page.getByRole("tablist", { name: "Open tabs" });

  it("builds a folder by the sidebar, files requests into it by dragging, renames it and deletes with a question", async () => {
    await page.goto(env!.entry("/"));
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByText("My Workspace").waitFor();
    await page.getByText("No collections yet").waitFor();
    await shot("empty");

    // A first collection by name.
    await page.getByRole("button", { name: "Create your first collection" }).click();
    const prompt = page.getByRole("dialog", { name: "New Collection" });
    expect(await prompt.getByLabel("Name").inputValue()).toBe("New Collection");
    await prompt.getByLabel("Name").fill("  Users  ");
    await prompt.getByRole("button", { name: "Create" }).click();
    await rowNamed("Users").waitFor();
    await expect.poll(storedShape).toBe("Users[]");

    await saveRequestAs("List users", "http://127.0.0.1:9/users");
    await page.getByRole("button", { name: "Open new tab" }).click();
    await saveRequestAs("Create user", "http://127.0.0.1:9/users");
    await expect.poll(storedShape).toBe("Users[] List users Create user");
    await page.getByText("3 items").waitFor();

    // Into the folder's middle: inside it. The folder stays collapsed until clicked.
    const intoFolder = await drag("List users", { name: "Users" }, 0.5);
    await expect.poll(() => rowNamed("Users").getAttribute("data-drop")).toBe("inside");
    await shot("drag-inside");
    await intoFolder.drop();
    await expect.poll(storedShape).toBe("Users[List users] Create user");
    expect(await rowNamed("List users").count()).toBe(0);
    await rowNamed("Users").click();
    await rowNamed("List users").waitFor();

    // Onto the upper half of a request inside the folder: just before it, in the folder.
    const beforeIt = await drag("Create user", { name: "List users" }, 0.2);
    await expect.poll(() => rowNamed("List users").getAttribute("data-drop")).toBe("top");
    await beforeIt.drop();
    await expect.poll(storedShape).toBe("Users[Create user List users]");

    // The folder into its own child's row: refused, nothing moves.
    const intoItself = await drag("Users", { name: "List users" }, 0.8);
    await intoItself.drop();
    await page.waitForTimeout(200);
    expect(await storedShape()).toBe("Users[Create user List users]");

    // The free space below the rows: the end of the root list.
    const toRoot = await drag("List users", { area: true });
    await expect.poll(() => page.locator("#root-droppable [data-drop]").count()).toBe(0);
    await toRoot.drop();
    await expect.poll(storedShape).toBe("Users[Create user] List users");
    await shot("moved");

    // Folder settings: a new name and a folder variable.
    await rowNamed("Users").hover();
    await rowNamed("Users").getByRole("button", { name: "Folder settings" }).click();
    const settings = page.getByRole("dialog", { name: "Folder Settings" });
    await settings.getByLabel("Folder Name").fill("Users API");
    await settings.getByRole("button", { name: "Add new parameter..." }).click();
    await settings.getByPlaceholder("Key").last().fill("host");
    await settings.getByPlaceholder("Value").last().click();
    await page.keyboard.insertText("127.0.0.1:9");
    await shot("folder-settings");
    await settings.getByRole("button", { name: "Save Changes" }).click();
    await rowNamed("Users API").waitFor();
    await expect.poll(async () => (await stored())[0].variables?.map((v) => [v.key, v.value])).toEqual([["host", "127.0.0.1:9"]]);
    expect((await stored())[0].name).toBe("Users API");

    // Deleting a request open in a tab: asked first; the tab stays, unsaved and filed nowhere.
    const createId = await idOf("Create user");
    await row(createId).hover();
    await row(createId).getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("dialog", { name: "Delete Item" });
    await question.getByText("Are you sure you want to delete this item? This action cannot be undone.").waitFor();
    await shot("delete-question");
    await question.getByRole("button", { name: "Cancel" }).click();
    expect(await storedShape()).toBe("Users API[Create user] List users");
    await row(createId).hover();
    await row(createId).getByRole("button", { name: "Delete" }).click();
    await page.getByRole("dialog", { name: "Delete Item" }).getByRole("button", { name: "Delete" }).click();
    await expect.poll(storedShape).toBe("Users API[] List users");
    await page.getByText("Empty folder").waitFor();
    // Seen from the other tab (the active tab shows its close mark in place of the dot): the only dirty tab.
    await tabs().getByRole("tab", { name: /List users/ }).click();
    await page.mouse.move(700, 500);
    await page.getByRole("img", { name: "Unsaved changes" }).waitFor();
    expect(await page.getByRole("img", { name: "Unsaved changes" }).count()).toBe(1);
    await shot("deleted");
    await tabs().getByRole("tab", { name: /Create user/ }).click();
    // Its next save asks for a name and files it anew at the root.
    await page.keyboard.press("ControlOrMeta+s");
    await page.getByRole("dialog", { name: "Save Request" }).getByRole("button", { name: "Save" }).click();
    await expect.poll(storedShape).toBe("Users API[] List users Create user");

    // Deleting a folder detaches the open tabs of the requests inside it too.
    const intoApi = await drag("List users", { name: "Users API" }, 0.5);
    await intoApi.drop();
    await expect.poll(storedShape).toBe("Users API[List users] Create user");
    expect(await page.getByRole("img", { name: "Unsaved changes" }).count()).toBe(0);
    await rowNamed("Users API").hover();
    await rowNamed("Users API").getByRole("button", { name: "Delete" }).click();
    await page.getByRole("dialog", { name: "Delete Item" }).getByRole("button", { name: "Delete" }).click();
    await expect.poll(storedShape).toBe("Create user");
    await page.getByRole("img", { name: "Unsaved changes" }).waitFor();
    expect(await tabs().getByRole("tab").allTextContents()).toEqual(["GETList users", "GETCreate user"]);
  });

  it("writes a document with the preview beside it and saves it once by name, then in place", async () => {
    await page.getByRole("button", { name: "New markdown doc" }).click();
    await tabs().getByRole("tab", { name: /New Document/ }).waitFor();
    const text = page.getByRole("textbox", { name: "Document text" });
    await text.click();
    await page.keyboard.insertText("# Guide\n\n| A | B |\n| --- | --- |\n| 1 | 2 |\n\n- [x] done\n\n<script>window.ran = 1</script>\n\n[bad](javascript:window.ran=2) [good](https://example.org/)");
    await page.getByTitle("Split View").click();
    const preview = page.getByRole("article", { name: "Preview" });
    await preview.getByRole("heading", { name: "Guide" }).waitFor();
    expect(await preview.locator("td").count()).toBe(2);
    expect(await preview.getByRole("checkbox").isChecked()).toBe(true);
    expect(await preview.innerText()).toContain("<script>window.ran = 1</script>");
    expect(await preview.locator("a").evaluateAll((links) => links.map((a) => a.getAttribute("href")))).toEqual(["https://example.org/"]);
    await preview.getByText("bad").click();
    expect(await page.evaluate(() => (window as { ran?: number }).ran)).toBeUndefined();

    // The preview follows each keystroke.
    await text.press("End");
    await page.keyboard.insertText("\n\n~~old~~");
    await preview.locator("del", { hasText: "old" }).waitFor();
    await page.getByTitle("Toggle Markdown Help").click();
    await page.getByRole("complementary", { name: "Markdown Guide" }).waitFor();
    await shot("document-split");

    await page.getByRole("button", { name: "Save", exact: true }).click();
    const prompt = page.getByRole("dialog", { name: "Save Document" });
    expect(await prompt.getByLabel("Name").inputValue()).toBe("New Document");
    await prompt.getByLabel("Name").fill("Guide");
    await prompt.getByRole("button", { name: "Save" }).click();
    await rowNamed("Guide").waitFor();
    await expect.poll(async () => (await stored()).filter((n) => n.type === "doc").map((n) => n.name)).toEqual(["Guide"]);

    await page.getByTitle("Edit Only").click();
    await text.press("End");
    await page.keyboard.insertText("\nmore");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(async () => (await stored()).find((n) => n.type === "doc")?.docContent?.endsWith("more")).toBe(true);
    expect((await stored()).filter((n) => n.type === "doc")).toHaveLength(1);
    await page.getByTitle("Preview Only").click();
    await shot("document-preview");

    // Opening the document's row again activates its tab instead of opening another.
    const before = await tabs().getByRole("tab").count();
    await rowNamed("Guide").click();
    expect(await tabs().getByRole("tab").count()).toBe(before);
  });

  it("draws only the rows in view of a tree of 5,000 requests, and a drag in it lands after the row", async () => {
    await page.goto(env!.entry("/dev/gallery?section=collections"));
    await page.getByRole("button", { name: "5,000 requests" }).click();
    await rowNamed("Folder 1").waitFor();
    const drawn = await page.locator('[id^="tree-item-"]').count();
    expect(drawn).toBeGreaterThan(10);
    expect(drawn).toBeLessThan(100);
    if (SHOTS) await page.locator('[data-gallery-section="collections"]').screenshot({ path: `${SHOTS}/collections-gallery-large.png` });

    // A request onto the lower half of another row (mid-list, away from the edges that scroll): just after it.
    const move = await drag("Request 1", { name: "Request 8" }, 0.8);
    await expect.poll(() => rowNamed("Request 8").getAttribute("data-drop")).toBe("bottom");
    await move.drop();
    const names = await page.locator('[id^="tree-item-"]').allTextContents();
    expect(names.slice(0, 15)).toEqual(["Folder 1", ...[2, 3, 4, 5, 6, 7, 8, 1, 9, 10, 11, 12, 13, 14].map((n) => expect.stringMatching(new RegExp(`^[A-Z]{3,4}Request ${n}$`)))]);
  });
});
