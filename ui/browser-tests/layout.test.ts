// Every control in reach in the smallest window that keeps editor and response side by side
// (1024×768), in real Chromium against `quorvelin --serve`: the request bar, the editor's tabs, the
// mock route editor and the Logs tab's detail; the sidebar's width across a window resize; the
// variable list after a send. Controls are measured against the viewport and against every
// ancestor that clips them. With QUORVELIN_SCREENSHOTS set, the screens are also shot at
// 1280×800 and 1920×1080.
import { createServer } from "node:net";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the layout browser tests: ${started}`);
const SHOTS = process.env.QUORVELIN_SCREENSHOTS;
const SMALL = { width: 1024, height: 768 };
const LARGER = [
  { width: 1280, height: 800 },
  { width: 1920, height: 1080 },
];

async function freePort(): Promise<number> {
  const server = createServer();
  const port = await new Promise<number>((done) => server.listen(0, "127.0.0.1", () => done((server.address() as AddressInfo).port)));
  await new Promise((done) => server.close(done));
  return port;
}

/**
 * The controls under `root` that are cut sideways: a part of them lies outside the viewport or
 * outside an ancestor that clips its overflow. Controls hidden on purpose (no box, hidden) are left
 * out; so is a tab list's own scroller, whose tabs are checked with its chevrons instead.
 */
function cutControls(root: Locator): Promise<string[]> {
  return root.evaluate((element) => {
    const selector = 'button, input, textarea, select, [role="switch"], [role="radio"], [role="combobox"], label';
    const clipsX = (style: CSSStyleDeclaration) => style.overflowX !== "visible";
    const cut: string[] = [];
    for (const control of element.querySelectorAll<HTMLElement>(selector)) {
      const box = control.getBoundingClientRect();
      const style = getComputedStyle(control);
      if (box.width === 0 || box.height === 0 || style.visibility === "hidden") continue;
      if (control.closest('[role="tablist"]')) continue;
      const name = `${control.tagName.toLowerCase()} "${(control.getAttribute("aria-label") ?? control.textContent ?? "").trim().slice(0, 40)}"`;
      if (box.left < -0.5 || box.right > window.innerWidth + 0.5) cut.push(`${name}: ${Math.round(box.left)}–${Math.round(box.right)} outside the window`);
      for (let parent = control.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
        if (!clipsX(getComputedStyle(parent))) continue;
        const clip = parent.getBoundingClientRect();
        if (box.left < clip.left - 0.5 || box.right > clip.right + 0.5) {
          cut.push(`${name}: ${Math.round(box.left)}–${Math.round(box.right)} past ${parent.className || parent.tagName} (${Math.round(clip.left)}–${Math.round(clip.right)})`);
          break;
        }
      }
    }
    return cut;
  });
}

/** Whether the element lies wholly inside the box of `within` (sideways). */
async function inside(element: Locator, within: Locator): Promise<boolean> {
  const [box, clip] = [await element.boundingBox(), await within.boundingBox()];
  return box !== null && clip !== null && box.x >= clip.x - 0.5 && box.x + box.width <= clip.x + clip.width + 0.5;
}

describe.skipIf(env === null)("every control in reach at 1024×768", () => {
  const pages = useDevPages(() => env!, "/", async (page) => {
    await page.getByRole("button", { name: "Continue as Guest" }).click();
    await page.getByLabel("Request URL").waitFor();
  }, SMALL);
  let page: Page;
  beforeEach(() => {
    page = pages.page;
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `layout-${name}.png`) });
  };
  /** Shoots the same screen at the larger sizes, to be looked at; the page ends at 1024×768 again. */
  const shotLarger = async (name: string) => {
    if (!SHOTS) return;
    for (const size of LARGER) {
      await page.setViewportSize(size);
      await page.waitForTimeout(150);
      await page.screenshot({ path: join(SHOTS, `layout-${name}-${size.width}.png`) });
    }
    await page.setViewportSize(SMALL);
  };
  const editorTabs = () => page.getByRole("tablist", { name: "Request" });

  it("the request bar keeps every control and a URL field of 160 px showing 20 characters, beside the response", async () => {
    const url = page.getByLabel("Request URL");
    const bar = url.locator("xpath=ancestor::div[contains(@class, 'bar')][1]");
    const controls = [
      page.getByRole("button", { name: /^Method GET/ }),
      page.getByRole("switch", { name: "CORS proxy" }),
      url,
      page.getByRole("button", { name: /^Send/ }),
      page.getByRole("button", { name: "Save request (⌘S)" }),
      page.getByRole("button", { name: "Generate code snippet" }),
    ];
    const boxes = [];
    for (const control of controls) {
      expect(await control.isVisible()).toBe(true);
      expect(await inside(control, bar)).toBe(true);
      boxes.push((await control.boundingBox())!);
    }
    // Left to right, none over another.
    for (let i = 1; i < boxes.length; i++) expect(boxes[i]!.x).toBeGreaterThanOrEqual(boxes[i - 1]!.x + boxes[i - 1]!.width - 0.5);
    expect(await cutControls(bar)).toEqual([]);

    const room = await url.evaluate((input: HTMLInputElement) => {
      const style = getComputedStyle(input);
      const canvas = document.createElement("canvas").getContext("2d")!;
      canvas.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const text = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return { width: input.getBoundingClientRect().width, characters: text / canvas.measureText("m").width };
    });
    expect(room.width).toBeGreaterThanOrEqual(160);
    expect(room.characters).toBeGreaterThanOrEqual(20);

    // Side by side: the editor half beside the 260 px sidebar, the response to its right.
    const sidebar = (await page.getByRole("complementary", { name: "Sidebar" }).boundingBox())!;
    expect(Math.abs(sidebar.width - 260)).toBeLessThanOrEqual(1.5);
    const response = (await page.getByText("No response").boundingBox())!;
    expect(response.x).toBeGreaterThan(boxes.at(-1)!.x + boxes.at(-1)!.width);
    await shot("request-bar");
    await shotLarger("request-bar");
  });

  it("every editor tab is in view or brought into view by the strip's chevron", async () => {
    const tabs = editorTabs().getByRole("tab");
    const names = await tabs.allTextContents();
    expect(names.map((name) => name.replace(/\d+$/, ""))).toEqual(["Params", "Auth", "Headers", "Body", "Scripts", "Config", "Cert", "AI"]);
    const strip = editorTabs();
    // At the start nothing lies to the left.
    expect(await page.getByRole("button", { name: "Scroll Request tabs left" }).isDisabled()).toBe(true);
    for (let i = 0; i < names.length; i++) {
      const tab = tabs.nth(i);
      for (let step = 0; !(await inside(tab, strip)); step++) {
        const scroller = page.getByRole("button", { name: "Scroll Request tabs right" });
        expect(await scroller.isVisible(), `a cue that "${names[i]}" lies further right`).toBe(true);
        expect(await scroller.isEnabled()).toBe(true);
        expect(step).toBeLessThan(8);
        await scroller.click();
        await page.waitForTimeout(400);
      }
      await tab.click();
      expect(await tab.getAttribute("aria-selected")).toBe("true");
    }
    await shot("tabs-scrolled");
    // Back to the start with the other chevron.
    for (let step = 0; !(await inside(tabs.first(), strip)); step++) {
      expect(step).toBeLessThan(8);
      await page.getByRole("button", { name: "Scroll Request tabs left" }).click();
      await page.waitForTimeout(400);
    }
    expect(await page.getByRole("button", { name: "Scroll Request tabs left" }).isDisabled()).toBe(true);
  });

  it("the sidebar keeps its width when the window is resized, the start width or the one dragged to", async () => {
    const sidebar = page.getByRole("complementary", { name: "Sidebar" });
    const width = async () => Math.round((await sidebar.boundingBox())!.width);
    const start = await width();
    expect(Math.abs(start - 260)).toBeLessThanOrEqual(1.5);
    await page.setViewportSize({ width: 1280, height: 800 });
    await expect.poll(width).toBe(start);

    const handle = (await page.getByRole("separator", { name: "Resize the sidebar" }).boundingBox())!;
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(320, handle.y + handle.height / 2, { steps: 5 });
    await page.mouse.up();
    const dragged = await width();
    expect(Math.abs(dragged - 320)).toBeLessThanOrEqual(2);
    await page.setViewportSize(SMALL);
    await expect.poll(width).toBe(dragged);
    await page.setViewportSize({ width: 1920, height: 1080 });
    await expect.poll(width).toBe(dragged);
  });

  it("sending from the URL field closes its variable list, and the workbench stays put", async () => {
    const url = page.getByLabel("Request URL");
    const title = page.getByRole("navigation", { name: "Views" });
    const top = async () => (await title.boundingBox())!.y;
    const before = await top();
    await url.click();
    await page.keyboard.press("End");
    await page.keyboard.type("/{{");
    // A guest has no variable yet: the list offers to create one once a name is typed.
    await page.keyboard.type("ba");
    const list = page.getByRole("listbox", { name: "Variables" });
    await list.waitFor();
    expect(await top()).toBe(before);
    await page.keyboard.press("ControlOrMeta+Enter");
    await list.waitFor({ state: "detached" });
    expect(await top()).toBe(before);
    expect(await page.evaluate(() => [document.documentElement.scrollTop, document.body.scrollTop, document.getElementById("root")!.scrollTop])).toEqual([0, 0, 0]);
    // The body type buttons are free to use.
    await editorTabs().getByRole("tab", { name: /^Body/ }).click();
    const raw = page.getByRole("radiogroup", { name: "Body type" }).getByRole("radio", { name: "Raw" });
    await raw.click();
    expect(await raw.getAttribute("aria-checked")).toBe("true");
  });

  describe("the Mocks view", () => {
    // The selected server's side of the view: its header, its tabs and what they show.
    const view = () => page.getByRole("region", { name: "Mock server" });
    const openMocks = async () => {
      await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: "Mocks" }).click();
      // The back end keeps its mock store from one test to the next: a new server either way.
      await page.getByRole("button", { name: /Blank server/ }).or(page.getByRole("button", { name: "New mock server" })).first().click();
      await view().getByRole("navigation", { name: "Routes" }).waitFor();
    };

    it("a route with four responses keeps its switch, modes, response actions and body switch in reach", async () => {
      await openMocks();
      const routes = view().getByRole("navigation", { name: "Routes" });
      if ((await routes.getByRole("listitem").count()) === 0) {
        await view().getByRole("button", { name: "Add your first route" }).click();
      }
      const bar = view().getByRole("toolbar", { name: "Responses" });
      while ((await bar.locator("button[aria-pressed]").count()) < 4) {
        await bar.getByRole("button", { name: "Add response" }).click();
      }
      await view().getByRole("textbox", { name: "Path" }).fill("/customers/:customerId/orders/:orderId/items");
      // The scroller around the route editor.
      const editor = view().getByRole("toolbar", { name: "Responses" }).locator("xpath=ancestor::div[contains(@class, 'editor')][2]");
      for (const control of [
        view().getByRole("switch", { name: "Enabled" }),
        view().getByRole("radio", { name: "Random" }),
        view().getByRole("button", { name: "Delete response" }),
        view().getByText("File", { exact: true }),
      ]) {
        expect(await control.isVisible()).toBe(true);
      }
      expect(await cutControls(view())).toEqual([]);
      await shot("mock-route");
      await shotLarger("mock-route");

      // The palette of helpers beside the body, a rule, and a file body.
      await view().getByRole("button", { name: "Helpers" }).click();
      await view().getByRole("textbox", { name: "Search helpers" }).waitFor();
      expect(await cutControls(view())).toEqual([]);
      await shot("mock-route-helpers");
      await view().getByRole("tab", { name: /^Rules/ }).click();
      await view().getByRole("button", { name: /Add rule/ }).click();
      await view().getByRole("button", { name: /Add rule/ }).click();
      expect(await cutControls(view())).toEqual([]);
      for (const field of await view().getByPlaceholder("Authorization").all()) expect((await field.boundingBox())!.width).toBeGreaterThanOrEqual(100);
      await shot("mock-route-rules");
      await shotLarger("mock-route-rules");
      await view().getByRole("tab", { name: /^Body/ }).click();
      await view().getByRole("switch", { name: "File body" }).click();
      expect(await cutControls(view())).toEqual([]);
      // Nothing in the editor needs a sideways scroll either.
      expect(await editor.evaluate((element) => element.scrollWidth - element.clientWidth)).toBeLessThanOrEqual(1);
    });

    it("the Logs tab's detail shows every header value and the whole Open route button", async () => {
      await openMocks();
      const port = await freePort();
      await view().getByRole("tab", { name: "Settings" }).click();
      await view().getByRole("textbox", { name: "Port" }).fill(String(port));
      await view().getByRole("tab", { name: /^Routes/ }).click();
      await view().getByRole("textbox", { name: "Path" }).fill("/customers/:customerId/orders/:orderId/line-items");
      const header = view().locator("header");
      await header.getByRole("button", { name: "Start" }).click();
      await header.getByText("Running · alterações aplicadas ao vivo").waitFor();
      const answer = await fetch(`http://127.0.0.1:${port}/customers/4711/orders/90210/line-items?expand=all`, {
        headers: { "X-Correlation-Identifier-For-Tracing": "a-rather-long-correlation-value-0123456789abcdef", Accept: "application/json" },
      });
      await answer.arrayBuffer();

      await view().getByRole("tab", { name: /^Logs/ }).click();
      await view().getByTestId("mock-log-row").first().click();
      const detail = view().getByRole("complementary", { name: "Request detail" });
      const open = detail.getByRole("button", { name: /^Open route/ });
      expect(await inside(open, detail)).toBe(true);
      // Its whole text inside it, however long the route's path.
      expect(await open.evaluate((button) => [button.scrollWidth - button.clientWidth, button.scrollHeight - button.clientHeight])).toEqual([0, 0]);
      expect(await cutControls(view())).toEqual([]);
      // Each header's value cell lies inside the pane and has room to be read.
      const cells = await detail.locator("td").evaluateAll((tds) => {
        const pane = tds[0]!.closest("aside")!.getBoundingClientRect();
        return tds.map((td) => {
          const box = td.getBoundingClientRect();
          return { text: td.textContent, inside: box.left >= pane.left - 0.5 && box.right <= pane.right + 0.5, wide: box.width >= 40 };
        });
      });
      expect(cells.length).toBeGreaterThan(2);
      expect(cells.filter((cell) => !cell.inside || !cell.wide)).toEqual([]);
      expect(cells.map((cell) => cell.text)).toContain("a-rather-long-correlation-value-0123456789abcdef");
      await shot("mock-logs");
      await shotLarger("mock-logs");
      await header.getByRole("button", { name: "Stop" }).click();
    });
  });
});
