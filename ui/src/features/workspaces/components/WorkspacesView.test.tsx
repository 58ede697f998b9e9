// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/ui";
import type { WorkspacesViewActions } from "../model/actions";
import { SAMPLE_WORKSPACES, SELF_ID, member, sampleWorkspace } from "../model/samples";
import { WorkspacesScreen } from "./WorkspacesView";

afterEach(cleanup);

function actions(overrides: Partial<WorkspacesViewActions> = {}): WorkspacesViewActions {
  const done = () => vi.fn(async () => {});
  return {
    select: vi.fn(), create: done(), remove: done(), update: done(), invite: done(), removeMember: done(),
    changeRole: done(), approve: done(), acceptInvite: done(), declineInvite: done(), leave: done(), ...overrides,
  };
}

function show(workspaces = SAMPLE_WORKSPACES, given = actions()) {
  render(
    <TooltipProvider>
      <WorkspacesScreen workspaces={workspaces} activeWorkspaceId="team" actions={given} userId={String(SELF_ID)} />
    </TooltipProvider>,
  );
  return given;
}

const card = (name: string) => screen.getByRole("heading", { name, level: 3 }).closest("article") as HTMLElement;

describe("the workspaces screen", () => {
  it.each([
    ["Team", ["Share", "Edit", "Delete"]],
    ["Personal", ["Share", "Edit", "Delete"]],
    ["Partners", ["Leave Workspace"]],
    ["Invited", ["Accept", "Decline"]],
  ])("the %s card offers %j", (name, buttons) => {
    show();
    expect(within(card(name)).getAllByRole("button").map((b) => b.textContent)).toEqual(buttons);
  });

  it("a single workspace cannot be deleted, and a guest's workspace (no members) is still shared and edited", () => {
    show([sampleWorkspace("guest", "owner")]);
    expect(within(card("Guest")).getAllByRole("button").map((b) => b.textContent)).toEqual(["Share", "Edit"]);
    expect(within(card("Guest")).getByText("Private workspace")).toBeTruthy();
  });

  it("selects an ordinary card but not an invitation; its buttons do not select", async () => {
    const given = show();
    await userEvent.click(card("Partners"));
    await userEvent.click(card("Invited"));
    await userEvent.click(within(card("Team")).getByRole("button", { name: "Edit" }));
    expect(given.select).toHaveBeenCalledTimes(1);
    expect(given.select).toHaveBeenCalledWith("partners");
    expect(screen.getByRole("dialog", { name: "Edit Workspace" })).toBeTruthy();
  });

  it("shows four avatars and the count of the others", () => {
    show();
    expect(within(card("Team")).getByText("+1")).toBeTruthy();
    expect(within(card("Team")).getAllByText(/^[A-Z]{2}$/)).toHaveLength(4);
  });
});

describe("the confirmations", () => {
  it.each([
    ["Team", "Delete", "Delete Workspace", "Are you sure you want to delete this workspace? This action cannot be undone and will delete all collections inside.", "Delete", "remove", "team"],
    ["Partners", "Leave Workspace", "Leave Workspace", 'Are you sure you want to leave "Partners"? You will lose access to all collections and history.', "Leave", "leave", "partners"],
  ] as const)("%s: %s asks in %j, and only confirming acts", async (name, button, title, message, confirmText, action, id) => {
    const given = show();
    await userEvent.click(within(card(name)).getByRole("button", { name: button }));
    await userEvent.click(within(screen.getByRole("dialog", { name: title })).getByRole("button", { name: "Cancel" }));
    expect(given[action]).not.toHaveBeenCalled();
    await userEvent.click(within(card(name)).getByRole("button", { name: button }));
    const dialog = screen.getByRole("dialog", { name: title });
    expect(within(dialog).getByText(message)).toBeTruthy();
    await userEvent.click(within(dialog).getByRole("button", { name: confirmText }));
    expect(given[action]).toHaveBeenCalledWith(id);
  });

  it("the form's submit stays disabled while the name is blank, and creates with the name as typed", async () => {
    const given = show();
    await userEvent.click(screen.getByRole("button", { name: "Create Workspace" }));
    const form = screen.getByRole("dialog", { name: "Create New Workspace" });
    const submit = within(form).getByRole("button", { name: "Create Workspace" }) as HTMLButtonElement;
    await userEvent.type(within(form).getByLabelText("Workspace Name"), "   ");
    expect(submit.disabled).toBe(true);
    await userEvent.type(within(form).getByLabelText("Workspace Name"), "Ops ");
    await userEvent.click(submit);
    expect(given.create).toHaveBeenCalledWith("   Ops ", "");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the share dialog", () => {
  const openShare = async (workspaces = SAMPLE_WORKSPACES, given = actions()) => {
    show(workspaces, given);
    await userEvent.click(within(card(workspaces[0].name)).getByRole("button", { name: "Share" }));
    return { dialog: screen.getByRole("dialog", { name: `Share "${workspaces[0].name}"` }), given };
  };
  const row = (dialog: HTMLElement, email: string) => within(within(dialog).getByRole("listitem", { name: email }));

  it("an owner manages: approve a request, change roles, remove active non-owners — by member key", async () => {
    const { dialog, given } = await openShare();
    expect(row(dialog, "ana@example.test").getByText("You")).toBeTruthy();
    expect(row(dialog, "ana@example.test").queryByRole("button")).toBeNull();
    expect(row(dialog, "cy@example.test").getByText("Invited")).toBeTruthy();
    expect(row(dialog, "cy@example.test").queryByRole("button", { name: "Remove access" })).toBeNull();
    await userEvent.click(row(dialog, "dan@example.test").getByRole("button", { name: "Approve" }));
    await userEvent.click(row(dialog, "bea@example.test").getByRole("button", { name: "Remove access" }));
    expect(given.approve).toHaveBeenCalledWith("team", 9);
    expect(given.removeMember).toHaveBeenCalledWith("team", 8);
  });

  it("a member who is no owner or admin is offered no Share", () => {
    const viewerOnly = [sampleWorkspace("shared", "member", [member(1, "owner@example.test", "owner"), member(SELF_ID, "ana@example.test", "viewer"), member(8, "bea@example.test", "editor")])];
    show(viewerOnly);
    expect(within(card("Shared")).queryByRole("button", { name: "Share" })).toBeNull();
  });

  it("an admin manages members of a workspace it does not own", async () => {
    const adminOf = [sampleWorkspace("shared", "member", [member(1, "owner@example.test", "owner"), member(SELF_ID, "ana@example.test", "admin"), member(8, "bea@example.test", "editor")])];
    const { dialog } = await openShare(adminOf);
    expect(within(dialog).getByRole("textbox", { name: "Email" })).toBeTruthy();
    expect(row(dialog, "bea@example.test").getByRole("button", { name: "Remove access" })).toBeTruthy();
    expect(row(dialog, "owner@example.test").queryByRole("button")).toBeNull();
    expect(row(dialog, "ana@example.test").queryByRole("button", { name: "Remove access" })).toBeNull();
  });

  it("a refused invitation shows the service's text without its quotes and keeps the address; typing clears it", async () => {
    const invite = vi.fn(async () => Promise.reject(new Error('"Only owners and admins can manage members"')));
    const { dialog } = await openShare(SAMPLE_WORKSPACES, actions({ invite }));
    const field = within(dialog).getByRole("textbox", { name: "Email" });
    await userEvent.type(field, "zed@example.test");
    await userEvent.click(within(dialog).getByRole("button", { name: "Invite" }));
    expect(within(dialog).getByRole("alert").textContent).toBe("Only owners and admins can manage members");
    expect((field as HTMLInputElement).value).toBe("zed@example.test");
    await userEvent.type(field, "x");
    expect(within(dialog).queryByRole("alert")).toBeNull();
  });

  it("another member's role is a dropdown showing the service's role; one's own is text", async () => {
    const { dialog } = await openShare();
    expect(row(dialog, "bea@example.test").getByRole("combobox", { name: "Role of bea@example.test" }).textContent).toContain("Editor");
    expect(within(dialog).queryByRole("combobox", { name: "Role of ana@example.test" })).toBeNull();
  });
});
