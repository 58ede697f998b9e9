// The request road as a guest sees it in Chromium against `quorvelin --serve`: the Content-Type a
// local server receives is the one the Headers tab shows, and neither a reload nor a closed tab
// loses work silently: dirty tabs ask first, and cookies and history are still there afterwards.
import { beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { typeUrl, useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";
import { useRecordingServer } from "./localServer";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the sent-as-shown browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

describe.skipIf(env === null)("requests as the screen shows them, and work kept across a reload", () => {
  let page: Page;
  // Answers every request with a small JSON body; /login sets a cookie.
  const local = useRecordingServer((arrival, response) => {
    if (new URL(arrival.url || "/", "http://local").pathname === "/login") response.setHeader("Set-Cookie", "sid=abc123; Path=/");
    response.setHeader("Content-Type", "application/json");
    response.end('{"received":true}');
  });

  const pages = useDevPages(
    () => env!,
    "/",
    async (opened) => {
      await opened.getByRole("button", { name: "Continue as Guest" }).click();
      await opened.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().waitFor();
    },
    { width: 1400, height: 900 },
  );
  beforeEach(() => {
    page = pages.page;
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/sent-as-shown-${name}.png` });
  };
  const setUrl = (url: string) => typeUrl(page, url);
  const choosePost = async () => {
    await page.getByRole("button", { name: "Method GET" }).click();
    await page.getByRole("menuitemcheckbox", { name: "POST" }).click();
  };
  const editorTab = (name: string) => page.getByRole("tablist", { name: "Request" }).getByRole("tab", { name: new RegExp(`^${name}`) }).click();
  const headersTable = () => page.getByRole("table", { name: "Headers" });
  const send = async (count: number) => {
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => local.log.length).toBe(count);
    await page.getByText("200").first().waitFor();
  };
  const sidebarTab = (name: string) => page.getByRole("tablist", { name: "Sidebar tabs" }).getByRole("tab", { name });

  it("a JSON body whose Content-Type row was removed goes out with the Content-Type the Headers tab lists", async () => {
    await setUrl(`${local.base}/json`);
    await choosePost();
    await editorTab("Headers");
    // The template's rows: Accept, then Content-Type.
    await headersTable().getByRole("button", { name: "Delete row" }).nth(1).click();
    await page.getByRole("button", { name: /^Auto-generated headers/ }).click();
    await page.getByRole("table", { name: "Auto-generated headers" }).getByText("application/json", { exact: true }).waitFor();
    await shot("auto-content-type");
    await send(1);
    expect([local.log[0].method, new URL(local.log[0].url, local.base).pathname]).toEqual(["POST", "/json"]);
    expect(local.log[0].headers["content-type"]).toBe("application/json");
    expect(JSON.parse(local.log[0].body)).toEqual({ title: "foo", body: "bar", userId: 1 });
  });

  it("the template's Content-Type follows a switch to a form body, and a type the user wrote stays", async () => {
    await setUrl(`${local.base}/form`);
    await choosePost();
    await editorTab("Body");
    await page.getByRole("radio", { name: "x-www-form" }).click();
    await page.getByRole("button", { name: "Add new parameter..." }).click();
    const rows = page.getByRole("row");
    await rows.last().getByPlaceholder("Key").fill("name");
    await rows.last().getByPlaceholder("Value").fill("Ana Sá");
    await send(1);
    expect(local.log[0].headers["content-type"]).toBe("application/x-www-form-urlencoded");
    expect(local.log[0].body).toBe("name=Ana+S%C3%A1");

    await editorTab("Headers");
    await headersTable().getByPlaceholder("Value").nth(1).fill("text/x-mine");
    await editorTab("Body");
    await page.getByRole("radio", { name: "Json" }).click();
    await page.getByRole("radio", { name: "x-www-form" }).click();
    await send(2);
    expect(local.log[1].headers["content-type"]).toBe("text/x-mine");
  });

  it("a dirty tab asks before a reload or a closed tab; cookies and history are there after the reload", async () => {
    await setUrl(`${local.base}/login`);
    await send(1);
    await setUrl(`${local.base}/echo`);
    await send(2);
    await send(3);
    await sidebarTab("History").click();
    await page.getByText("3 entries").waitFor();

    // A reload asks; going on reloads.
    const questions: string[] = [];
    page.on("dialog", (dialog) => {
      questions.push(dialog.type());
      void dialog.accept();
    });
    await page.reload();
    expect(questions).toEqual(["beforeunload"]);
    await page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().waitFor();

    await sidebarTab("History").click();
    await page.getByText("3 entries").waitFor();
    await page.getByRole("button", { name: "Cookies" }).click();
    const domain = page.getByRole("region", { name: "127.0.0.1" });
    await domain.getByText("1 cookie").click();
    expect(await domain.getByRole("group", { name: "Cookie sid" }).getByLabel("Value").inputValue()).toBe("abc123");
    await shot("cookies-after-reload");
    await page.getByRole("dialog").getByRole("button", { name: "Close", exact: true }).click();
    await setUrl(`${local.base}/after`);
    await send(4);
    expect(local.log[3].headers.cookie).toBe("sid=abc123");

    // The edited tab asks once more; the fresh page after that reload has nothing to ask about.
    await page.reload();
    await page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().waitFor();
    expect(questions).toEqual(["beforeunload", "beforeunload"]);
    await page.reload();
    await page.getByRole("tablist", { name: "Open tabs" }).getByRole("tab").first().waitFor();
    expect(questions).toHaveLength(2);
    page.removeAllListeners("dialog");

    // Closing the browser tab with an edited tab asks; staying keeps everything as it was.
    await setUrl(`${local.base}/edited`);
    const asked = page.waitForEvent("dialog");
    void page.close({ runBeforeUnload: true });
    const closeQuestion = await asked;
    expect(closeQuestion.type()).toBe("beforeunload");
    await closeQuestion.dismiss();
    expect(page.isClosed()).toBe(false);
    expect(await page.getByLabel("Request URL").inputValue()).toBe(`${local.base}/edited`);
  });
});
