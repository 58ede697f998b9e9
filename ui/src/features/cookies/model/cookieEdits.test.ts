import { describe, expect, it } from "vitest";
import type { CookieRecord } from "@/features/workspace";
import { cookieHeaderFor } from "./jar";
import { addCookie, addDomain, cookieCount, deleteCookie, deleteDomain, editCookie, expandForFilter, groupByDomain } from "./cookieEdits";

const cookie = (id: string, domain: string, name = id, extra: Partial<CookieRecord> = {}): CookieRecord => ({
  id, domain, path: "/", name, value: "v", secure: false, httpOnly: false, ...extra,
});
const jar = [cookie("1", "b.test"), cookie("2", ".a.test"), cookie("3", "a.test"), cookie("4", "b.test"), cookie("5", "API.test")];

describe("cookie groups", () => {
  it("group by exact domain text, sorted in plain character order, jar order inside", () => {
    expect(groupByDomain(jar, "").map((g) => [g.domain, g.cookies.map((c) => c.id)])).toEqual([
      [".a.test", ["2"]],
      ["API.test", ["5"]],
      ["a.test", ["3"]],
      ["b.test", ["1", "4"]],
    ]);
  });

  it.each([
    ["a.t", [".a.test", "a.test"]],
    ["api", ["API.test"]],
    ["none", []],
  ])("filter %s lists %j", (filter, domains) => {
    expect(groupByDomain(jar, filter).map((g) => g.domain)).toEqual(domains);
  });

  it("a filter opens every listed group; clearing it keeps them open", () => {
    const opened = expandForFilter(new Set(["b.test"]), groupByDomain(jar, "a.t"), "a.t");
    expect([...opened].sort()).toEqual([".a.test", "a.test", "b.test"]);
    expect(expandForFilter(opened, groupByDomain(jar, ""), "")).toBe(opened);
  });

  it("counts one cookie as cookies too", () => {
    expect(cookieCount(1)).toBe("(1 cookies)");
  });
});

describe("cookie edits", () => {
  it.each<[string, string, CookieRecord[]]>([
    ["adds a placeholder cookie for the trimmed domain", "  .example.test ", [{ id: "n", domain: ".example.test", path: "/", name: "cookie_name", value: "cookie_value", expires: "Session", httpOnly: false, secure: false }]],
    ["adds nothing for a blank domain", "   ", []],
  ])("Add Domain %s", (_, text, added) => {
    expect(addDomain(jar, text, () => "n")).toEqual([...jar, ...added]);
  });

  it("Add Cookie appends a new cookie to the group's domain", () => {
    expect(addCookie([], "b.test", () => "n")).toEqual([{ id: "n", domain: "b.test", path: "/", name: "NewCookie", value: "Value", expires: "Session", httpOnly: false, secure: false }]);
  });

  it("deletes by domain exactly, or one cookie", () => {
    expect(deleteDomain(jar, "a.test").map((c) => c.id)).toEqual(["1", "2", "4", "5"]);
    expect(deleteCookie(jar, "4").map((c) => c.id)).toEqual(["1", "2", "3", "5"]);
  });

  it("replaces one field of one cookie, and a name shared with another cookie keeps both", () => {
    const edited = editCookie(editCookie(jar, "4", "name", "1"), "4", "secure", true);
    expect(edited[3]).toEqual({ ...jar[3], name: "1", secure: true });
    expect(edited.filter((c) => c.domain === "b.test" && c.name === "1")).toHaveLength(2);
    expect(jar[3].name).toBe("4");
  });

  it.each<[string, string, boolean]>([
    ["Session", "Session", true],
    ["empty", "", true],
    ["not a date", "soon", true],
    ["a future date", "Wed, 01 Jan 2100 00:00:00 GMT", true],
    ["a past date", "Wed, 01 Jan 2020 00:00:00 GMT", false],
  ])("an Expires of %s is sent: %s", (_, expires, sent) => {
    const edited = editCookie([cookie("1", "127.0.0.1", "sid")], "1", "expires", expires);
    expect(edited).toHaveLength(1);
    expect(cookieHeaderFor("http://127.0.0.1/", edited, Date.parse("2026-01-01"))).toBe(sent ? "sid=v" : "");
  });
});
