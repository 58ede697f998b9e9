import { describe, expect, it } from "vitest";
import { cookieCount, parseSetCookie, requestCookies, responseSetCookies } from "./cookies";

describe("cookies of a captured session", () => {
  it.each<[string, Record<string, string>, Record<string, string>, number]>([
    ["two sent and two set make 4", { cookie: "a=1; b=2" }, { "set-cookie": "x=1; Path=/\ny=2; HttpOnly" }, 4],
    ["capitalised names are read too", { Cookie: "a=1" }, { "Set-Cookie": "x=1" }, 2],
    ["blank pieces and empty lines are not counted", { cookie: "a=1;; ;b=2;" }, { "set-cookie": "x=1\n\n\r\ny=2\n" }, 4],
    ["a piece without a name still counts for the badge", { cookie: "=v; a=1" }, {}, 2],
    ["none", {}, {}, 0],
  ])("%s", (_name, request, response, count) => {
    expect(cookieCount(request, response)).toBe(count);
  });

  it("splits a request cookie at its first = and drops pieces without a name", () => {
    expect(requestCookies({ cookie: "token=a=b==; flag; =orphan;  spaced = value " })).toEqual([
      { name: "token", value: "a=b==" },
      { name: "flag", value: "" },
      { name: "spaced", value: "value" },
    ]);
  });

  it.each([
    ["name and value only", "sid=abc", { name: "sid", value: "abc", httpOnly: false, secure: false }],
    [
      "every attribute, in any case",
      "sid=abc; Domain=example.test; PATH=/app; Expires=Wed, 21 Oct 2026 07:28:00 GMT; SameSite=Lax; Max-Age=3600; HttpOnly; SECURE",
      {
        name: "sid",
        value: "abc",
        httpOnly: true,
        secure: true,
        domain: "example.test",
        path: "/app",
        expires: "Wed, 21 Oct 2026 07:28:00 GMT",
        sameSite: "Lax",
        maxAge: "3600",
      },
    ],
    ["an empty value", "gone=; Max-Age=0", { name: "gone", value: "", httpOnly: false, secure: false, maxAge: "0" }],
    ["unknown attributes are ignored", "a=b; Partitioned; Priority=High", { name: "a", value: "b", httpOnly: false, secure: false }],
  ])("Set-Cookie: %s", (_name, line, expected) => {
    expect(parseSetCookie(line)).toEqual(expected);
  });

  it("reads one card per Set-Cookie line", () => {
    expect(responseSetCookies({ "set-cookie": "a=1\nb=2; Secure" }).map((c) => [c.name, c.secure])).toEqual([
      ["a", false],
      ["b", true],
    ]);
  });
});
