import { describe, expect, it, vi } from "vitest";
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

});

describe("checking the workspace list", () => {
  it("takes entries whose lists are absent or do not read, to open them empty", () => {
    const entries = [
      { id: "a", name: "A" },
      { ...whole, id: "b", historyJson: "nope" },
      { ...whole, id: "c", collectionsJson: "{not json", cookieJarJson: '{"a":1}', environmentsJson: 5 },
      { id: "p", name: "I", membershipStatus: "pending", collectionsJson: "[" },
    ];
    expect(checkWorkspaceList(entries).map((entry) => entry.id)).toEqual(["a", "b", "c", "p"]);
  });

  it.each([
    ["a bare text", "Team"],
    ["null", null],
    ["no id", { ...whole, id: undefined }],
    ["an empty id", { ...whole, id: "" }],
    ["a numeric name", { ...whole, name: 7 }],
    ["a text time", { ...whole, lastModified: "yesterday" }],
  ])("leaves out an entry that is not a workspace (%s) with a console line, keeping the others", (_case, bad) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(checkWorkspaceList([whole, bad, { ...whole, id: "w2" }]).map((entry) => entry.id)).toEqual(["w1", "w2"]);
    expect(warn).toHaveBeenCalledOnce();
    expect(String(warn.mock.calls[0][0])).toContain("entry 1");
    warn.mockRestore();
  });

  it("refuses an answer that is not a list at all", () => {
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
