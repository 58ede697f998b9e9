// Cloud workspaces in real Chromium against `quorvelin --serve` and the cloud stand-in: an owner
// creates a workspace, invites a second account, changes its role and, once it has joined,
// removes it; a revoked token mid-way returns to the sign-in page.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { buildDevInterface, type DevBuild } from "./devBuild";
import { control, startBrowserEnvironment } from "./environment";

const started = await startBrowserEnvironment();
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;

interface SeenRequest {
  method: string;
  path: string;
  body: Record<string, unknown>;
}

describe.skipIf(env === null)("cloud workspaces and members in Chromium", () => {
  let dev: DevBuild;
  const contexts: BrowserContext[] = [];

  beforeAll(async () => {
    dev = await buildDevInterface();
  }, 120_000);

  afterAll(async () => {
    for (const context of contexts) await context.close();
    dev?.remove();
    await env?.close();
  });

  beforeEach(async () => {
    for (const context of contexts.splice(0)) await context.close();
    await control(env!.standin, "reset");
    await control(env!.standin, "users", { email: "ana@example.test", password: "pw-ana-123", name: "Ana" });
    await control(env!.standin, "users", { email: "bea@example.test", password: "pw-bea-123", name: "Bea" });
  });

  async function freshPage(): Promise<Page> {
    const context = await env!.browser.newContext({ viewport: { width: 1300, height: 850 } });
    contexts.push(context);
    await dev.serve(context, env!.origin);
    const page = await context.newPage();
    page.setDefaultTimeout(10_000);
    return page;
  }

  async function signedIn(email: string, password: string): Promise<Page> {
    const page = await freshPage();
    await page.goto(env!.entry("/"));
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Password").fill(password);
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.getByRole("navigation", { name: "Views" }).waitFor();
    return page;
  }

  const openWorkspaces = async (page: Page) => {
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: "Workspaces" }).click();
    await page.getByRole("heading", { name: "Workspaces", level: 1 }).waitFor();
  };
  const card = (page: Page, name: string) => page.locator("article", { has: page.getByRole("heading", { name, exact: true }) });
  const shot = async (page: Page, name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/workspaces-${name}.png` });
  };
  const dismiss = async (page: Page, title: string, text: string) => {
    const alert = page.getByRole("dialog", { name: title });
    await alert.getByText(text).waitFor();
    await alert.getByRole("button", { name: "OK" }).click();
  };
  const memberCalls = async () =>
    ((await (await fetch(`${env!.standin.origin}/__control/requests`)).json()) as SeenRequest[]).filter((r) => r.path.includes("/members/") && r.method !== "GET");

  it("shares a workspace: create, invite, change the role, join from the second account, remove", async () => {
    const ana = await signedIn("ana@example.test", "pw-ana-123");
    await openWorkspaces(ana);
    await ana.getByRole("button", { name: "New Workspace" }).click();
    const form = ana.getByRole("dialog", { name: "Create New Workspace" });
    await expect(form.getByRole("button", { name: "Create Workspace" }).isDisabled()).resolves.toBe(true);
    await form.getByLabel("Workspace Name").fill("Team API");
    await form.getByLabel("Description (Optional)").fill("Shared with the team");
    await form.getByRole("button", { name: "Create Workspace" }).click();
    // Creating makes it active and returns to the main view.
    await ana.getByRole("heading", { name: "Workspaces", level: 1 }).waitFor({ state: "detached" });
    await openWorkspaces(ana);
    const team = card(ana, "Team API");
    await team.getByText("Active").waitFor();
    // A new workspace comes back without members.
    await team.getByText("Private workspace").waitFor();
    await shot(ana, "list");

    await team.getByRole("button", { name: "Share" }).click();
    const share = ana.getByRole("dialog", { name: 'Share "Team API"' });
    await share.getByRole("textbox", { name: "Email" }).fill("bea@example.test");
    await share.getByRole("button", { name: "Invite" }).click();
    await dismiss(ana, "Success", "Invitation sent successfully.");
    const beaRow = share.getByRole("listitem", { name: "bea@example.test" });
    await beaRow.getByText("Invited").waitFor();
    await beaRow.getByText("Pending").waitFor();
    await expect(share.getByRole("textbox", { name: "Email" }).inputValue()).resolves.toBe("");

    await beaRow.getByRole("combobox", { name: "Role of bea@example.test" }).click();
    await ana.getByRole("option", { name: "Viewer" }).click();
    await beaRow.getByRole("combobox", { name: "Role of bea@example.test" }).getByText("Viewer").waitFor();
    await shot(ana, "share");
    const [roleChange] = await memberCalls();
    expect(roleChange).toMatchObject({ method: "PUT", body: { role: "viewer" } });

    // The second account sees an invitation it cannot open, accepts it, and may only leave.
    const bea = await signedIn("bea@example.test", "pw-bea-123");
    await openWorkspaces(bea);
    const invitation = card(bea, "Team API");
    await invitation.getByText("Invitation").waitFor();
    await shot(bea, "invitation");
    await invitation.getByRole("button", { name: "Accept" }).click();
    await dismiss(bea, "Success", "You have joined the workspace!");
    const joined = card(bea, "Team API");
    await joined.getByRole("button", { name: "Leave Workspace" }).waitFor();
    expect(await joined.getByRole("button", { name: "Share" }).count()).toBe(0);
    expect(await joined.getByRole("button", { name: "Edit" }).count()).toBe(0);

    // The owner reopens and removes the now active member.
    await ana.reload();
    await ana.getByRole("navigation", { name: "Views" }).waitFor();
    await openWorkspaces(ana);
    await card(ana, "Team API").getByRole("button", { name: "Share" }).click();
    const again = ana.getByRole("dialog", { name: 'Share "Team API"' });
    const active = again.getByRole("listitem", { name: "bea@example.test" });
    await active.getByText("Bea", { exact: true }).waitFor();
    await active.getByRole("button", { name: "Remove access" }).click();
    await active.waitFor({ state: "detached" });
    expect((await memberCalls()).at(-1)).toMatchObject({ method: "DELETE" });
    expect(await again.getByRole("listitem").count()).toBe(1);
  });

  it("an admin manages members until the service says otherwise: the 403 is shown and the role stays", async () => {
    const ana = await signedIn("ana@example.test", "pw-ana-123");
    await openWorkspaces(ana);
    await card(ana, "My Workspace").getByRole("button", { name: "Share" }).click();
    const share = ana.getByRole("dialog", { name: 'Share "My Workspace"' });
    for (const email of ["bea@example.test", "cy@example.test"]) {
      await share.getByRole("textbox", { name: "Email" }).fill(email);
      await share.getByRole("button", { name: "Invite" }).click();
      await dismiss(ana, "Success", "Invitation sent successfully.");
    }
    await control(env!.standin, "member-role", { email: "bea@example.test", role: "admin" });

    const bea = await signedIn("bea@example.test", "pw-bea-123");
    await openWorkspaces(bea);
    await card(bea, "My Workspace").getByRole("button", { name: "Accept" }).click();
    await dismiss(bea, "Success", "You have joined the workspace!");
    // Bea's own first workspace bears the same name; the joined one is the one she can leave.
    const joined = card(bea, "My Workspace").filter({ has: bea.getByRole("button", { name: "Leave Workspace" }) });
    await joined.getByRole("button", { name: "Share" }).click();
    const asAdmin = bea.getByRole("dialog", { name: 'Share "My Workspace"' });
    const cy = asAdmin.getByRole("listitem", { name: "cy@example.test" });
    await cy.getByRole("combobox", { name: "Role of cy@example.test" }).waitFor();

    // Demoted meanwhile: the offered control is refused, and the screen keeps the service's role.
    await control(env!.standin, "member-role", { email: "bea@example.test", role: "viewer" });
    await cy.getByRole("combobox", { name: "Role of cy@example.test" }).click();
    await bea.getByRole("option", { name: "Viewer" }).click();
    await dismiss(bea, "Error", "Failed to update member role.");
    await cy.getByRole("combobox", { name: "Role of cy@example.test" }).getByText("Editor").waitFor();
    await shot(bea, "refused");
  });

  it("the members page shows the active workspace and invites into it", async () => {
    const ana = await signedIn("ana@example.test", "pw-ana-123");
    // The workbench's first load makes the first workspace.
    await ana.getByRole("banner").getByText("My Workspace").waitFor();
    await ana.goto(env!.entry("/settings/members"));
    await ana.getByRole("heading", { name: "Workspace Members" }).waitFor();
    await shot(ana, "members-page");
    await ana.getByText("My Workspace").waitFor();
    await ana.getByRole("textbox", { name: "User email" }).fill("bea@example.test");
    await ana.getByRole("button", { name: "Invite" }).click();
    await ana.getByText("Invite sent to bea@example.test").waitFor();
    await ana.getByRole("heading", { name: "Members List (2)" }).waitFor();
    await shot(ana, "members-page");
  });

  it("a guest's workspace offers no sharing", async () => {
    const guest = await freshPage();
    await guest.goto(env!.entry("/"));
    await guest.getByRole("button", { name: "Continue as Guest" }).click();
    await guest.getByRole("banner").getByText("My Workspace").waitFor();
    await openWorkspaces(guest);
    const buttons = await card(guest, "My Workspace").getByRole("button").allTextContents();
    expect(buttons).toEqual(["Edit"]);
    await shot(guest, "guest-card");
  });

  it("a 401 in the middle of sharing returns to the sign-in page", async () => {
    const ana = await signedIn("ana@example.test", "pw-ana-123");
    await openWorkspaces(ana);
    await card(ana, "My Workspace").getByRole("button", { name: "Share" }).click();
    const share = ana.getByRole("dialog", { name: 'Share "My Workspace"' });
    await control(env!.standin, "revoke-tokens");
    await share.getByRole("textbox", { name: "Email" }).fill("bea@example.test");
    await share.getByRole("button", { name: "Invite" }).click();
    await ana.getByRole("heading", { name: "Welcome" }).waitFor();
    expect(new URL(ana.url()).pathname).toBe("/login");
    expect(await ana.evaluate(() => window.localStorage.getItem("quorvelin_auth_user"))).toBeNull();
  });

  it("in the gallery, a refused invitation shows the service's text without its quotes", async () => {
    const page = await freshPage();
    await page.goto(env!.entry("/dev/gallery?section=workspaces"));
    await shot(page, "gallery");
    await card(page, "Team").getByRole("button", { name: "Share" }).click();
    const share = page.getByRole("dialog", { name: 'Share "Team"' });
    await share.getByRole("textbox", { name: "Email" }).fill("zed@example.test");
    await share.getByRole("button", { name: "Invite" }).click();
    await share.getByRole("alert").filter({ hasText: /^Only owners and admins can manage members$/ }).waitFor();
    await shot(page, "gallery-share");
  });
});
