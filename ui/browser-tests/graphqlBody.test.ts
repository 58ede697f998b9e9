// The GraphQL body in real Chromium, through the workbench as a guest against a local server that
// answers like a GraphQL endpoint: a query written with the "{{" completion is sent as the JSON
// body {query, variables} and its answer is shown; variables that do not parse go out as {}.
import { createServer, type IncomingMessage } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the GraphQL body tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

interface Received {
  contentType: string;
  body: { query?: string; variables?: unknown };
}

const readBody = (request: IncomingMessage) =>
  new Promise<string>((done) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
  });

/** Answers a query that asks for `user(id: "...")` with that user, and echoes what it was sent. */
const received: Received[] = [];
const graphqlServer = createServer(async (request, response) => {
  const text = await readBody(request);
  let body: Received["body"];
  try {
    body = JSON.parse(text);
  } catch {
    response.writeHead(400, { "Content-Type": "application/json" }).end(JSON.stringify({ errors: [{ message: "body is not JSON" }] }));
    return;
  }
  received.push({ contentType: request.headers["content-type"] ?? "", body });
  const id = /user\(id:\s*"([^"]*)"\)/.exec(body.query ?? "")?.[1];
  const answer = id === undefined ? { errors: [{ message: "Cannot query without a user" }] } : { data: { user: { id, name: `User ${id}` } }, variables: body.variables };
  response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(answer));
});

describe.skipIf(env === null)("the GraphQL body in Chromium", () => {
  let page: Page;
  let endpoint: string;
  useDevPages(() => env!, "/", async (opened) => {
    page = opened;
    await opened.getByRole("button", { name: "Continue as Guest" }).click();
    await opened.getByRole("tablist", { name: "Open tabs" }).waitFor();
  });

  beforeAll(async () => {
    await new Promise<void>((done) => graphqlServer.listen(0, "127.0.0.1", done));
    endpoint = `http://127.0.0.1:${(graphqlServer.address() as AddressInfo).port}/graphql`;
  });
  afterAll(async () => {
    graphqlServer.closeAllConnections();
    await new Promise((done) => graphqlServer.close(done));
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/graphql-${name}.png` });
  };
  const pane = (title: string) => page.locator("section", { has: page.getByText(title, { exact: true }) });
  const options = () => page.locator(".cm-tooltip-autocomplete li");
  /** The editor ignores Enter for a moment after the list appears, so a hasty key is not taken. */
  const choose = async () => {
    await page.waitForTimeout(150);
    await page.keyboard.press("Enter");
  };
  const editorText = (title: string) => pane(title).locator(".cm-content").evaluate((content) => Array.from(content.querySelectorAll(".cm-line"), (line) => line.textContent).join("\n"));

  async function addGlobal(key: string, value: string) {
    await page.getByRole("button", { name: "Globals" }).click();
    const dialog = page.getByRole("dialog", { name: /Global/ });
    await dialog.getByRole("button", { name: /^Add new/ }).click();
    await dialog.getByPlaceholder("Key").last().fill(key);
    await dialog.getByPlaceholder("Value").last().fill(value);
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached" });
  }

  async function openGraphqlBody() {
    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(endpoint);
    await page.getByRole("tab", { name: /^Body/ }).click();
    await page.getByRole("radio", { name: "GraphQL" }).click();
    await pane("GraphQL Query").locator(".cm-content").waitFor();
  }

  /** Empties a pane's editor (a new request's body holds the template's JSON) and types into it; brackets and quotes close themselves. */
  async function typeInto(title: string, text: string) {
    await pane(title).locator(".cm-content").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    await page.keyboard.type(text);
  }

  const answerShown = () => page.locator(".cm-content, pre").filter({ hasText: '"data"' }).or(page.locator(".cm-content, pre").filter({ hasText: '"errors"' })).first();

  it("sends a query written with the variable completion and shows the answer", async () => {
    await addGlobal("userId", "42");
    await openGraphqlBody();
    // A GET becomes a POST when GraphQL is chosen.
    await page.getByRole("button", { name: "Method POST" }).waitFor();
    expect(await pane("Variables").locator(".cm-content").textContent()).toBe("{}");
    await shot("empty");

    await typeInto("GraphQL Query", 'query { user(id: "{{us');
    await options().first().waitFor();
    expect(await options().allTextContents()).toEqual([expect.stringContaining("userId")]);
    await choose();
    // The brackets and quote typed so far were closed as they were opened; the reference slots in between.
    expect(await editorText("GraphQL Query")).toBe('query { user(id: "{{userId}}")}');
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.type(" { id name } ");
    expect(await editorText("GraphQL Query")).toBe('query { user(id: "{{userId}}") { id name } }');
    await typeInto("Variables", '{"verbose": true');
    expect(await editorText("Variables")).toBe('{"verbose": true}');
    await shot("written");

    await page.getByRole("button", { name: "Send" }).click();
    const answer = answerShown();
    await answer.waitFor();
    expect(JSON.parse(await answer.innerText())).toEqual({ data: { user: { id: "42", name: "User 42" } }, variables: { verbose: true } });
    expect(received.at(-1)).toEqual({
      contentType: expect.stringContaining("application/json"),
      body: { query: 'query { user(id: "42") { id name } }', variables: { verbose: true } },
    });
    await shot("answered");
  });

  it("marks variables that do not parse and sends them as an empty object", async () => {
    await openGraphqlBody();
    await typeInto("GraphQL Query", '{ user(id: "7") { name } }');
    await typeInto("Variables", "{ nope");
    const status = pane("Variables").getByRole("status");
    await expect.poll(() => status.textContent()).not.toContain("Valid JSON");
    await shot("invalid-variables");
    await page.getByRole("button", { name: "Send" }).click();
    await answerShown().waitFor();
    expect(received.at(-1)?.body).toEqual({ query: '{ user(id: "7") { name } }', variables: {} });
  });

  it("in the gallery: placeholders in both panes, the query pane at 60 % of the height, an unparsable variables text marked", async () => {
    await page.goto(env!.entry("/dev/gallery?section=graphql-body"));
    const sample = (label: string) => page.locator(`[data-sample^="${label}"]`);
    const empty = sample("Empty");
    await empty.locator(".cm-placeholder").first().waitFor();
    expect(await empty.locator(".cm-placeholder").allInnerTexts()).toEqual([
      "query GetUser($id: ID!) {\n  user(id: $id) {\n    id\n    name\n    email\n  }\n}",
      '{\n  "id": "123"\n}',
    ]);
    const [whole, query] = await Promise.all([empty.locator("section").first().locator("..").boundingBox(), empty.locator("section").first().boundingBox()]);
    expect(query!.height / whole!.height).toBeCloseTo(0.6, 2);
    // Every placeholder line is inside its pane, none clipped by the variables pane's height.
    const variablesPane = (await empty.locator("section").last().boundingBox())!;
    const placeholder = (await empty.locator(".cm-placeholder").last().boundingBox())!;
    expect(placeholder.y + placeholder.height).toBeLessThanOrEqual(variablesPane.y + variablesPane.height);

    const marks = await sample("A query").locator(".cm-template-var, .cm-template-var-unknown").evaluateAll((nodes) => nodes.map((node) => `${node.textContent} ${node.className}`));
    expect(marks).toEqual(["{{userId}} cm-template-var", "{{token}} cm-template-var cm-template-var-secret", "{{traceId}} cm-template-var-unknown"]);
    await expect.poll(() => sample("Variables that do not parse").getByRole("status").textContent()).toMatch(/JSON at position/);
    if (SHOTS) {
      await page.screenshot({ path: `${SHOTS}/graphql-gallery.png` });
      await sample("Variables that do not parse").screenshot({ path: `${SHOTS}/graphql-gallery-invalid.png` });
    }
  });
});
