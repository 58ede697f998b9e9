// Collection import in real Chromium against `quorvelin --serve`, through the workbench as a guest:
// an OpenAPI description and a collection file pasted into the import dialog, and a cURL command
// pasted into the address field, each sent through the real pipeline to a local echo server and
// compared with what the document describes.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";
import { useRecordingServer } from "./localServer";
import { workbenchTree } from "./workbenchTree";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the import browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;
const fixture = (name: string) => readFileSync(join(__dirname, "../src/features/import/fixtures", name), "utf8");

describe.skipIf(env === null)("collection import in Chromium", () => {
  let page: Page;
  // Answers with a small JSON body, a token as a login gives one among it.
  const echo = useRecordingServer((arrival, response) => {
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify({ echoed: arrival.url, access_token: "tok-from-login", refresh_token: "refresh-1" }));
  });

  const pages = useDevPages(
    () => env!,
    "/",
    async (opened) => {
      await opened.getByRole("button", { name: "Continue as Guest" }).click();
      await opened.getByText("No collections yet").waitFor();
    },
    { width: 1400, height: 900 },
  );
  beforeEach(() => {
    page = pages.page;
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/import-${name}.png` });
  };
  const tree = workbenchTree(() => page);
  const dialog = () => page.getByRole("dialog", { name: "Import Collection" });
  const importText = async (text: string, badge: string, shotName?: string) => {
    await page.getByRole("button", { name: "Import Swagger/OpenAPI" }).click();
    await dialog().getByLabel("JSON Content").fill(text);
    await dialog().getByText(badge).waitFor();
    if (shotName) await shot(shotName);
    await dialog().getByRole("button", { name: "Import" }).click();
    await dialog().waitFor({ state: "detached" });
  };
  const pasteIntoUrl = async (command: string) => {
    const field = page.getByLabel("Request URL");
    await field.click();
    await field.evaluate((input, text) => {
      const data = new DataTransfer();
      data.setData("text/plain", text);
      input.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, command);
    return field;
  };
  const consolePanel = () => page.getByRole("region", { name: "Console" });
  const sendAndWait = async (count: number) => {
    await page.getByRole("button", { name: "Send" }).click();
    await expect.poll(() => echo.log.length).toBe(count);
    await page.locator(".cm-content, pre").filter({ hasText: "echoed" }).first().waitFor();
  };

  it("imports the OpenAPI Petstore pointed at the echo server and sends its list operation with the query the document declares", async () => {
    const doc = JSON.parse(fixture("openapi3-petstore.json"));
    doc.servers[0].url = `${echo.base}/v1`;
    await importText(JSON.stringify(doc, null, 2), "OpenAPI 3.0 / Swagger 2.0", "dialog-openapi");

    // One new root folder, whose subfolders start collapsed.
    await tree.rowNamed("Swagger Petstore").click();
    await tree.rowNamed("pets").click();
    await tree.rowNamed("List all pets").waitFor();
    await tree.rowNamed("Info for a specific pet").waitFor();
    await shot("tree-openapi");
    const stored = await tree.stored();
    expect(stored).toHaveLength(1);
    expect(stored[0].variables).toEqual([expect.objectContaining({ key: "baseUrl", value: `${echo.base}/v1` })]);

    await tree.rowNamed("List all pets").click();
    expect(await page.getByLabel("Request URL").inputValue()).toBe("{{baseUrl}}/pets");
    await sendAndWait(1);
    expect(echo.log[0]).toMatchObject({ method: "GET", url: "/v1/pets?limit=" });
  });

  it("imports a published collection with its variables and sends its form login and a bearer request", async () => {
    const doc = JSON.parse(fixture("v2.1-keycloak.postman_collection.json"));
    doc.variable = [
      { key: "keycloak_url", value: echo.base },
      { key: "realm", value: "demo" },
      { key: "client_id", value: "workbench" },
      { key: "client_secret", value: "s3cret" },
      { key: "username", value: "ana" },
      { key: "password", value: "p&ss word" },
      { key: "api_url", value: echo.base },
      { key: "access_token", value: "tok-123" },
    ];
    await importText(JSON.stringify(doc, null, 2), "Postman Collection v2.0/v2.1", "dialog-collection");
    await tree.rowNamed("Keycloak - Transportista Tests").click();
    await tree.rowNamed("Auth").click();
    await tree.rowNamed("Transportista").click();
    await tree.rowNamed("Login - Get Token").waitFor();
    await shot("tree-collection");

    await tree.rowNamed("Login - Get Token").click();
    await sendAndWait(1);
    const login = echo.log[0];
    // Path and query compared apart: the back end writes an empty query ("?") on a URL that had none.
    const target = new URL(login.url, echo.base);
    expect([login.method, target.pathname, target.search]).toEqual(["POST", "/realms/demo/protocol/openid-connect/token", ""]);
    expect(String(login.headers["content-type"])).toContain("application/x-www-form-urlencoded");
    expect([...new URLSearchParams(login.body)]).toEqual([
      ["client_id", "workbench"],
      ["client_secret", "s3cret"],
      ["username", "ana"],
      ["password", "p&ss word"],
      ["grant_type", "password"],
    ]);

    // The collection's own test script kept the login's token; the next request sends it.
    await tree.rowNamed("Iniciar Tramo").click();
    await sendAndWait(2);
    expect(echo.log[1]).toMatchObject({ method: "PUT", headers: expect.objectContaining({ authorization: "Bearer tok-from-login" }) });
    expect(new URL(echo.log[1].url, echo.base).pathname).toBe("/api/transportista/tramos/1/iniciar");
  });

  it("refuses a collection whose folder holds no item list, says why and adds nothing (opened from the start page)", async () => {
    const broken = JSON.stringify({ info: { name: "Broken" }, item: [{ name: "Fine", request: { url: `${echo.base}/x` } }, { name: "Folder", item: { name: "not a list" } }] });
    // This time from the start page, shown once the last tab is closed.
    await page.getByRole("button", { name: "Close New Request" }).click();
    await page.getByRole("button", { name: "Import collection" }).click();
    await dialog().getByLabel("JSON Content").fill(broken);
    await dialog().getByRole("button", { name: "Import" }).click();
    const alert = dialog().getByRole("alert");
    await alert.waitFor();
    expect(await alert.innerText()).toContain('"item" of "Folder" is not a list.');
    await shot("dialog-error");
    expect(await dialog().getByLabel("JSON Content").innerText()).toBe(broken);
    await dialog().getByRole("button", { name: "Cancel" }).click();
    expect(await tree.stored()).toEqual([]);
    await page.getByText("No collections yet").waitFor();
  });

  it("turns a pasted browser cURL command into the tab's request and sends what it describes, expanding nothing", async () => {
    const command = [
      `curl '${echo.base}/items?page=2&q=a%20b' \\`,
      "  -H 'accept: application/json' \\",
      "  -H 'content-type: application/json' \\",
      "  -H 'x-trace: $(whoami) `id` $HOME' \\",
      `  --data-raw $'{"name":"O\\'Brien","note":"line1\\\\nline2"}' \\`,
      "  --compressed",
    ].join("\n");
    const field = await pasteIntoUrl(command);
    await expect.poll(() => field.inputValue()).toBe(`${echo.base}/items`);
    await page.getByRole("tab", { name: /Body/, selected: true }).waitFor();
    await shot("curl-pasted");

    await sendAndWait(1);
    const arrived = echo.log[0];
    expect(arrived).toMatchObject({ method: "POST", url: "/items?page=2&q=a+b" });
    expect(arrived.headers["x-trace"]).toBe("$(whoami) `id` $HOME");
    expect(arrived.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(arrived.body)).toEqual({ name: "O'Brien", note: "line1\nline2" });
  });

  it("sends a pasted command's cookies once and a body whose apostrophe the shell escaped exactly", async () => {
    const command = [
      `curl '${echo.base}/lists' \\`,
      "  -H 'content-type: application/json' \\",
      "  -H 'cookie: sid=x; t=1' \\",
      `  --data-raw '{"title":"Bob'\\''s list","note":"say \\"hi\\"\\n"}'`,
    ].join("\n");
    const field = await pasteIntoUrl(command);
    await expect.poll(() => field.inputValue()).toBe(`${echo.base}/lists`);
    await sendAndWait(1);
    expect(echo.log[0].headers.cookie).toBe("sid=x; t=1");
    expect(echo.log[0].body).toBe(String.raw`{"title":"Bob's list","note":"say \"hi\"\n"}`);
    // Sent again, the jar (which now holds the pasted cookies) still adds none twice.
    await sendAndWait(2);
    expect(echo.log[1].headers.cookie).toBe("sid=x; t=1");
  });

  it("reads a command copied for the Windows prompt (Copy as cURL (cmd)) and sends what it describes", async () => {
    const command = [
      `curl ^"${echo.base}/items?page=2^&q=a^%^20b^" ^`,
      String.raw`  -H ^"accept: application/json^" ^`,
      String.raw`  -H ^"content-type: application/json^" ^`,
      String.raw`  -b ^"sid=x; theme=dark^" ^`,
      String.raw`  --data-raw ^"^{^\^"name^\^":^\^"O'Brien 100^%^\^",^\^"path^\^":^\^"C:^\^\^\^\temp^\^"^}^" ^`,
      "  --compressed",
    ].join("\r\n");
    const field = await pasteIntoUrl(command);
    await expect.poll(() => field.inputValue()).toBe(`${echo.base}/items`);
    await shot("curl-cmd-pasted");
    await sendAndWait(1);
    const arrived = echo.log[0];
    expect(arrived).toMatchObject({ method: "POST", url: "/items?page=2&q=a+b" });
    expect(arrived.headers).toMatchObject({ accept: "application/json", "content-type": "application/json", cookie: "sid=x; theme=dark" });
    expect(arrived.body).toBe(String.raw`{"name":"O'Brien 100%","path":"C:\\temp"}`);
    expect(Object.keys(arrived.headers).some((name) => name.includes("^"))).toBe(false);
  });

  it("sends an imported GraphQL request with the Content-Type its Headers tab lists", async () => {
    const doc = {
      info: { name: "Graph", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
      item: [{ name: "Pets query", request: { method: "POST", url: `${echo.base}/graphql`, body: { mode: "graphql", graphql: { query: "{ pets { id } }", variables: '{"n": 2}' } } } }],
    };
    await importText(JSON.stringify(doc), "Postman Collection v2.0/v2.1");
    await tree.rowNamed("Graph").click();
    await tree.rowNamed("Pets query").click();
    await page.getByRole("tablist", { name: "Request" }).getByRole("tab", { name: /^Headers/ }).click();
    await page.getByRole("button", { name: /^Auto-generated headers/ }).click();
    await page.getByRole("table", { name: "Auto-generated headers" }).getByText("application/json", { exact: true }).waitFor();
    await sendAndWait(1);
    expect(echo.log[0].headers["content-type"]).toBe("application/json");
    expect(JSON.parse(echo.log[0].body)).toEqual({ query: "{ pets { id } }", variables: { n: 2 } });
  });

  it("imports a description whose server URL has variables, and sends to the address their defaults make", async () => {
    const port = new URL(echo.base).port;
    const doc = {
      openapi: "3.0.3",
      info: { title: "Lists" },
      servers: [{ url: "{scheme}://127.0.0.1:{port}/v1", variables: { scheme: { default: "http", enum: ["http", "https"] }, port: { default: port } } }],
      paths: { "/lists": { get: { summary: "All lists" } } },
    };
    await importText(JSON.stringify(doc), "OpenAPI 3.0 / Swagger 2.0");
    await tree.rowNamed("Lists").click();
    await tree.rowNamed("All lists").click();
    expect((await tree.stored())[0].variables).toEqual([expect.objectContaining({ key: "baseUrl", value: `${echo.base}/v1` })]);
    await sendAndWait(1);
    expect([echo.log[0].method, new URL(echo.log[0].url, echo.base).pathname]).toEqual(["GET", "/v1/lists"]);
  });

  it("imports a v2.0 collection with auth in the object form, tells of the one it cannot read, and names a script member it lacks", async () => {
    const doc = {
      info: { name: "Older form", schema: "https://schema.getpostman.com/json/collection/v2.0.0/collection.json" },
      auth: { type: "bearer", bearer: { token: "{{access_token}}" } },
      variable: [{ key: "access_token", value: "tok-123" }],
      item: [
        {
          name: "Me",
          request: { method: "GET", url: `${echo.base}/me` },
          event: [{ listen: "test", script: { exec: ["pm.test('is ok', () => pm.response.to.be.ok);", "pm.test('status', () => pm.response.to.have.status(200));"] } }],
        },
        { name: "Odd auth", request: { method: "GET", url: `${echo.base}/odd`, auth: { type: "basic", basic: "user:pass" } } },
      ],
    };
    await importText(JSON.stringify(doc), "Postman Collection v2.0/v2.1");
    await consolePanel().getByText('[Import] The "basic" authentication of the request "Odd auth" could not be read; the request was imported without authentication.').waitFor();
    await tree.rowNamed("Older form").click();
    await tree.rowNamed("Odd auth").waitFor();
    await tree.rowNamed("Me").click();
    await sendAndWait(1);
    expect(echo.log[0].headers.authorization).toBe("Bearer tok-123");
    await consolePanel().getByText("[Test] is ok — pm.response.to.be is not available").waitFor();
    await consolePanel().getByText("[Test] status", { exact: true }).waitFor();
    await shot("older-form-console");

    await tree.rowNamed("Odd auth").click();
    await sendAndWait(2);
    expect(echo.log[1].headers.authorization).toBeUndefined();
  });

  it("shows the dialog in the gallery, empty with its placeholder, and a chosen file's folder in the sidebar", async () => {
    await page.goto(env!.entry("/dev/gallery?section=import"));
    await page.getByRole("button", { name: "Import collection…" }).click();
    await dialog().getByText('"info": { "name": "My Collection" },').waitFor();
    expect(await dialog().getByRole("button", { name: "Import" }).isDisabled()).toBe(true);
    await shot("gallery-empty");
    await dialog().getByTestId("import-file").setInputFiles({ name: "petstore.json", mimeType: "application/json", buffer: Buffer.from(fixture("swagger2-petstore.json")) });
    await dialog().getByText("OpenAPI 3.0 / Swagger 2.0").waitFor();
    await dialog().getByRole("button", { name: "Import" }).click();
    await page.getByTestId("gallery-import-last").filter({ hasText: "Swagger Petstore (openapi)" }).waitFor();
    await tree.rowNamed("Swagger Petstore").click();
    await tree.rowNamed("pet").waitFor();
    await shot("gallery-imported");
  });
});
