import { describe, expect, it } from "vitest";
import { MalformedAnswerError, checkMembers, checkWorkspace, checkWorkspaceList } from "./cloudAnswers";

const whole = {
  id: "w1",
  name: "Team",
  description: "",
  color: "#6366f1",
  lastModified: 5,
  membershipStatus: "owner",
  collectionsJson: "[]",
  historyJson: "[]",
  cookieJarJson: "[]",
  environmentsJson: "[]",
  globalVariablesJson: "[]",
};
const without = (key: keyof typeof whole) => Object.fromEntries(Object.entries(whole).filter(([k]) => k !== key));

describe("checking a workspace answer", () => {
  it.each([
    ["a whole workspace", whole],
    ["an empty list text", { ...whole, historyJson: "" }],
    ["no environments or global variables (older records)", without("environmentsJson")],
    ["nulls where the service leaves fields out", { ...whole, description: null, color: null, membershipStatus: null }],
    ["an invitation without its lists", { id: "p", name: "Invite", membershipStatus: "pending" }],
  ])("takes %s", (_case, answer) => {
    expect(checkWorkspace(answer)).toMatchObject({ id: answer.id });
  });

  it.each([
    ["an error page's text", "<html>Bad gateway</html>", "malformed workspace"],
    ["an empty object", {}, "id"],
    ["no collections", without("collectionsJson"), "collectionsJson"],
    ["no history", without("historyJson"), "historyJson"],
    ["a list text that does not read", { ...whole, collectionsJson: "{not json" }, "collectionsJson"],
    ["a list text that is an object", { ...whole, cookieJarJson: '{"a":1}' }, "cookieJarJson"],
    ["a numeric name", { ...whole, name: 7 }, "name"],
    ["a text time", { ...whole, lastModified: "yesterday" }, "lastModified"],
    ["an invitation with a broken list", { id: "p", name: "I", membershipStatus: "pending", collectionsJson: "[" }, "collectionsJson"],
  ])("refuses %s, naming the field", (_case, answer, field) => {
    expect(() => checkWorkspace(answer)).toThrow(MalformedAnswerError);
    expect(() => checkWorkspace(answer)).toThrow(field);
  });

  it("takes list entries without their lists but refuses one whose list does not read", () => {
    expect(checkWorkspaceList([{ id: "a", name: "A" }])).toHaveLength(1);
    expect(() => checkWorkspaceList([whole, { ...whole, historyJson: "nope" }])).toThrow("workspace list (1.historyJson");
    expect(() => checkWorkspaceList({ items: [] })).toThrow(MalformedAnswerError);
  });
});

describe("checking a member list", () => {
  const member = { id: "m1", userId: 3, workspaceId: "w1", email: "a@b.test", role: "editor", status: "active", name: "Ana" };

  it("keeps only the member fields and passes `user` through", () => {
    const [checked] = checkMembers([{ ...member, secret: "x", user: { id: 3 } }]);
    expect(checked).toEqual({ ...member, user: { id: 3 } });
  });

  it.each([
    ["no e-mail", { ...member, email: undefined }],
    ["no role", { ...member, role: undefined }],
    ["a text user id", { ...member, userId: "3" }],
    ["a bare text", "a@b.test"],
  ])("refuses a member with %s", (_case, bad) => {
    expect(() => checkMembers([member, bad])).toThrow("member list (1");
  });
});
