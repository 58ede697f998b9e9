import { describe, expect, it } from "vitest";
import type { CookieRecord } from "@/features/workspace";
import { cookieHeaderFor, domainMatches, mergeSetCookies, parseSetCookie, pathMatches } from "./jar";

let counter = 0;
const makeId = () => `c${++counter}`;
const merge = (jar: CookieRecord[], values: unknown, url: string) => mergeSetCookies(jar, values, url, makeId);

describe("domain and path rules", () => {
  it.each([
    ["example.com", "example.com", true],
    ["api.example.com", ".example.com", true],
    ["API.Example.com", "example.COM", true],
    ["badexample.com", "example.com", false],
    ["example.com", "api.example.com", false],
  ])("host %s against domain %s: %s", (host, domain, expected) => {
    expect(domainMatches(host, domain)).toBe(expected);
  });

  it.each([
    ["/", "/", true],
    ["/api", "/api", true],
    ["/api/users", "/api", true],
    ["/apiary", "/api", false],
    ["/anything", "/", true],
    ["/api/x", "/api/", true],
    ["/", "/api", false],
  ])("request path %s against cookie path %s: %s", (path, cookiePath, expected) => {
    expect(pathMatches(path, cookiePath)).toBe(expected);
  });
});

describe("parsing one Set-Cookie value", () => {
  it("reads the attributes and ignores the others", () => {
    const cookie = parseSetCookie("sid=a=b=c; Path=/api; Domain=.Example.com; Secure; HttpOnly; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=0; SameSite=Lax", "www.example.com", makeId);
    expect(cookie).toMatchObject({
      domain: ".Example.com",
      path: "/api",
      name: "sid",
      value: "a=b=c",
      secure: true,
      httpOnly: true,
      expires: "Wed, 21 Oct 2015 07:28:00 GMT",
    });
  });

  it("takes the host of the object's url over the default host", () => {
    expect(parseSetCookie({ value: "a=1", url: "https://other.test/x" }, "default.test", makeId)?.domain).toBe("other.test");
  });

  it.each([[""], ["novalue"], [42], [null], [{ value: 5 }]])("gives nothing for %j", (value) => {
    expect(parseSetCookie(value, "example.com", makeId)).toBeNull();
  });

  it("ignores a cookie for an unrelated domain", () => {
    expect(parseSetCookie("a=1; Domain=evil.test", "example.com", makeId)).toBeNull();
    expect(merge([], ["a=1; Domain=evil.test"], "https://example.com/")).toEqual([]);
  });
});

describe("merging and the Cookie header", () => {
  it("replaces the same name, domain and path, moving it to the end; another path lives beside it", () => {
    let jar = merge([], ["a=1", "b=2"], "https://example.com/");
    jar = merge(jar, ["a=3", "a=4; Path=/x"], "https://example.com/");
    expect(jar.map((c) => `${c.name}=${c.value}@${c.path}`)).toEqual(["b=2@/", "a=3@/", "a=4@/x"]);
  });

  it("keeps the given jar and ignores a bad URL or a value list that is not a list", () => {
    const jar = merge([], ["a=1"], "https://example.com/");
    const copy = structuredClone(jar);
    merge(jar, ["a=2"], "https://example.com/");
    expect(jar).toEqual(copy);
    expect(merge(jar, ["b=1"], "not a url")).toEqual(copy);
    expect(merge(jar, "b=1", "https://example.com/")).toEqual(copy);
  });

  it("sends a parent-domain cookie to sibling hosts, not to look-alike hosts", () => {
    const jar = merge([], ["p=1; Domain=example.com"], "https://api.example.com/");
    expect(cookieHeaderFor("https://www.example.com/", jar)).toBe("p=1");
    expect(cookieHeaderFor("https://example.com/", jar)).toBe("p=1");
    expect(cookieHeaderFor("https://notexample.com/", jar)).toBe("");
  });

  it("orders by path length, keeps jar order for equal lengths, skips expired and secure-over-http", () => {
    const now = Date.parse("2030-01-01T00:00:00Z");
    const jar = merge(
      [],
      [
        "root1=1",
        "deep=2; Path=/api/v1",
        "root2=3",
        "mid=4; Path=/api",
        "old=5; Expires=Wed, 21 Oct 2015 07:28:00 GMT",
        "future=6; Expires=Wed, 21 Oct 2099 07:28:00 GMT",
        "odd=7; Expires=not a date",
        "sec=8; Secure",
        "zero=9; Max-Age=0",
      ],
      "https://example.com/",
    );
    expect(cookieHeaderFor("https://example.com/api/v1/x", jar, now)).toBe(
      "deep=2; mid=4; root1=1; root2=3; future=6; odd=7; sec=8; zero=9",
    );
    expect(cookieHeaderFor("http://example.com/apiary", jar, now)).toBe("root1=1; root2=3; future=6; odd=7; zero=9");
    expect(cookieHeaderFor("nonsense", jar, now)).toBe("");
  });

  it("a past Expires replaces the stored cookie, which is then no longer sent", () => {
    let jar = merge([], ["t=1"], "https://example.com/");
    jar = merge(jar, ["t=; Expires=Thu, 01 Jan 1970 00:00:00 GMT"], "https://example.com/");
    expect(jar).toHaveLength(1);
    expect(cookieHeaderFor("https://example.com/", jar)).toBe("");
  });

  it("a session cookie from the editor is sent", () => {
    const jar: CookieRecord[] = [{ id: "1", domain: "example.com", path: "/", name: "s", value: "v", secure: false, httpOnly: false, expires: "Session" }];
    expect(cookieHeaderFor("http://example.com:8080/a", jar)).toBe("s=v");
  });
});
