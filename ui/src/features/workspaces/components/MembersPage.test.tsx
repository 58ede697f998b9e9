// @vitest-environment jsdom
// The members page against the cloud stand-in, through the real workspace service.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiRequest, UserStore } from "@/features/auth/testing";
import { ACTIVE_WORKSPACE_KEY, CloudWorkspaceService } from "@/features/workspace";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { control, startCloudStandin, type CloudStandin } from "@/lib/testing/standin";
import { TooltipProvider } from "@/ui";
import { MembersScreen } from "./MembersPage";

let standin: CloudStandin;
beforeAll(async () => {
  standin = await startCloudStandin();
});
afterAll(() => standin.close());
beforeEach(() => control(standin, "reset", {}));
afterEach(cleanup);

async function owner() {
  const { id } = (await control(standin, "users", { email: "ana@example.test", password: "pw", name: "Ana" })) as { id: number };
  const store = new UserStore(memoryStorage(), memorySecrets());
  const api = createApiRequest({ baseUrl: async () => standin.apiUrl, store, fetch, onUnauthorized: () => {} });
  const { token } = await api<{ token: string }>("/auth/login", { method: "POST", body: JSON.stringify({ email: "ana@example.test", password: "pw" }) });
  await store.write({ id, name: "Ana", email: "ana@example.test", token });
  return { id, service: new CloudWorkspaceService(api) };
}

function show(service: CloudWorkspaceService, userId: number, storage = memoryStorage(), answer = true) {
  render(
    <MemoryRouter>
      <TooltipProvider>
        <MembersScreen service={service} storage={storage} userId={String(userId)} confirm={() => answer} />
      </TooltipProvider>
    </MemoryRouter>,
  );
}

describe("the members page", () => {
  it("without a stored workspace shows the service's first, its members active first", async () => {
    const { id, service } = await owner();
    const first = await service.create("First", "");
    await service.create("Second", "");
    await service.inviteMember(first.id, "zed@example.test", "viewer");
    show(service, id);
    await screen.findByText("First");
    expect(screen.getByRole("heading", { name: "Members List (2)" })).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((row) => row.getAttribute("aria-label"))).toEqual(["ana@example.test", "zed@example.test"]);
    expect(within(screen.getByRole("listitem", { name: "ana@example.test" })).getByText("You")).toBeTruthy();
  });

  it("shows the stored workspace, invites, and removes a member without user id by its id after asking", async () => {
    const { id, service } = await owner();
    await service.create("First", "");
    const second = await service.create("Second", "");
    const storage = memoryStorage();
    storage.setItem(ACTIVE_WORKSPACE_KEY, second.id);
    show(service, id, storage);
    await screen.findByText("Second");

    await userEvent.type(screen.getByRole("textbox", { name: "User email" }), "not-an-address");
    await userEvent.click(screen.getByRole("button", { name: "Invite" }));
    expect(screen.getByText("Invalid email")).toBeTruthy();

    await userEvent.clear(screen.getByRole("textbox", { name: "User email" }));
    await userEvent.type(screen.getByRole("textbox", { name: "User email" }), "zed@example.test");
    await userEvent.click(screen.getByRole("button", { name: "Invite" }));
    await screen.findByText("Invite sent to zed@example.test");
    const zed = await screen.findByRole("listitem", { name: "zed@example.test" });
    expect(within(zed).getByText("Pending")).toBeTruthy();

    await userEvent.click(within(zed).getByRole("button", { name: "Remove" }));
    await screen.findByText("Member removed.");
    await waitFor(() => expect(screen.queryByRole("listitem", { name: "zed@example.test" })).toBeNull());
    expect((await service.getMembers(second.id)).length).toBe(1);
  });

  it("a refused change shows its error line and keeps the member", async () => {
    const { id, service } = await owner();
    await service.create("Only", "");
    show(service, id);
    const ana = await screen.findByRole("listitem", { name: "ana@example.test" });
    // The service refuses to remove the owner.
    await userEvent.click(within(ana).getByRole("button", { name: "Remove" }));
    await screen.findByText("Error removing member.");
    expect(screen.getByRole("listitem", { name: "ana@example.test" })).toBeTruthy();
  });

  it("with no workspace at all says so, and stops saying it is loading", async () => {
    const { id, service } = await owner();
    show(service, id);
    await screen.findByText("No workspace found.");
    expect(screen.queryByText("Loading...")).toBeNull();
  });

  it("a guest, whom the service refuses, sees the error and no loading state beside it", async () => {
    const store = new UserStore(memoryStorage(), memorySecrets());
    const api = createApiRequest({ baseUrl: async () => standin.apiUrl, store, fetch, onUnauthorized: () => {} });
    show(new CloudWorkspaceService(api), 0);
    expect(screen.getByText("Loading...")).toBeTruthy();
    await screen.findByText("Error loading members.");
    expect(screen.queryByText("Loading...")).toBeNull();
  });
});

describe("the members page for a plain member", () => {
  it("lists the members but offers no invite, role or remove controls", async () => {
    const ana = await owner();
    const team = await ana.service.create("Team", "");
    const { id: beaId } = (await control(standin, "users", { email: "bea@example.test", password: "pw", name: "Bea" })) as { id: number };
    await ana.service.inviteMember(team.id, "bea@example.test", "viewer");
    const store = new UserStore(memoryStorage(), memorySecrets());
    const api = createApiRequest({ baseUrl: async () => standin.apiUrl, store, fetch, onUnauthorized: () => {} });
    const { token } = await api<{ token: string }>("/auth/login", { method: "POST", body: JSON.stringify({ email: "bea@example.test", password: "pw" }) });
    await store.write({ id: beaId, name: "Bea", email: "bea@example.test", token });
    const bea = new CloudWorkspaceService(api);
    await bea.acceptInvite(team.id);

    show(bea, beaId);
    await screen.findByRole("heading", { name: "Members List (2)" });
    expect(screen.queryByRole("textbox", { name: "User email" })).toBeNull();
    expect(screen.queryAllByRole("button", { name: "Remove" })).toEqual([]);
    expect(within(screen.getByRole("listitem", { name: "bea@example.test" })).getByText("Viewer")).toBeTruthy();
  });
});
