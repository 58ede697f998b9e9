import { describe, expect, it } from "vitest";
import { normalizeWorkspace } from "@/features/workspace";
import { canManageMembers, cardColor, invitationError, memberKey, memberSubtitle, type Member } from "./members";

const member = (userId: number | null, role: string, status = "active"): Member => ({ id: `m${userId}`, userId, email: "a@b.test", role, status });
const workspace = (membershipStatus: string, members: Member[] = []) =>
  normalizeWorkspace({ id: "w", name: "W", description: "", lastModified: 0, membershipStatus, members });

describe("who manages members", () => {
  it.each([
    ["the owner", workspace("owner"), true],
    ["a record without status (guest store)", workspace(""), true],
    ["an active admin", workspace("member", [member(7, "admin")]), true],
    ["an owner by role", workspace("member", [member(7, "owner")]), true],
    ["an editor", workspace("member", [member(7, "editor")]), false],
    ["a viewer", workspace("member", [member(7, "viewer")]), false],
    ["an admin whose invitation is pending", workspace("member", [member(7, "admin", "pending")]), false],
    ["somebody else's admin role", workspace("member", [member(8, "admin")]), false],
    ["an invitation", workspace("pending", [member(7, "admin")]), false],
  ])("%s: %s", (_case, w, expected) => {
    expect(canManageMembers(w, "7")).toBe(expected);
  });
});

describe("naming members", () => {
  it.each([
    [member(3, "editor"), 3],
    [member(null, "editor"), "mnull"],
  ])("the member key is the user id, else the record id", (m, key) => {
    expect(memberKey(m)).toBe(key);
  });

  it.each([
    ["pending", "", "Invited"],
    ["requested", "Ana", "Requested to Join"],
    ["active", "Ana", "Ana"],
    ["active", "", "Member"],
  ])("status %s with name %j reads %j", (status, name, line) => {
    expect(memberSubtitle({ ...member(1, "editor", status), name })).toBe(line);
  });

  it.each([
    [new Error('"User not found"'), "User not found"],
    [new Error('"'), '"'],
    [new Error('say "hi"'), 'say "hi"'],
    [new Error(""), "Failed to invite member."],
    [undefined, "Failed to invite member."],
  ])("an invitation failure %o shows %j", (error, text) => {
    expect(invitationError(error)).toBe(text);
  });

  it("a card without colour takes the palette's colour at its position", () => {
    expect(cardColor(workspace("owner"), 7)).toBe("#ec4899");
    expect(cardColor({ ...workspace("owner"), color: "#10b981" }, 0)).toBe("#10b981");
  });
});
