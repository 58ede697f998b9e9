import { describe, expect, it } from "vitest";
import type { ResponseRecord } from "@/features/sending";
import { parseCookie, responseCookies } from "./cookies";

const base: ResponseRecord = { status: 200, statusText: "OK", time: 1, size: 0, headers: {}, body: "", isJson: false, error: null, setCookies: [], url: "http://127.0.0.1/", data: "", rawBody: "" };

describe("the cookies a response set", () => {
  it.each([
    ["session=abc; Path=/; HttpOnly", { name: "session", value: "abc", attributes: "Path=/;  HttpOnly" }],
    ["a=1;Path=/;Secure", { name: "a", value: "1", attributes: "Path=/; Secure" }],
    ["token=a=b=c; Secure", { name: "token", value: "a=b=c", attributes: "Secure" }],
    ["  spaced = value ;  Max-Age=60  ", { name: "spaced", value: " value ", attributes: "Max-Age=60" }],
    ["flag", { name: "flag", value: "", attributes: "" }],
    ["empty=", { name: "empty", value: "", attributes: "" }],
  ])("%j is read as a name, a value and attributes", (text, cookie) => {
    expect(parseCookie(text)).toEqual(cookie);
  });

  it("takes every entry of setCookies, before any header", () => {
    const response = {
      ...base,
      headers: { "set-cookie": "ignored=1" },
      setCookies: [
        { url: "http://127.0.0.1/login", value: "a=1; Path=/" },
        { url: "http://127.0.0.1/login", value: "b=2; HttpOnly" },
      ],
    };
    expect(responseCookies(response).map((cookie) => [cookie.name, cookie.value, cookie.attributes])).toEqual([
      ["a", "1", "Path=/"],
      ["b", "2", "HttpOnly"],
    ]);
  });

  it("falls back to a Set-Cookie header in any case, as one value", () => {
    expect(responseCookies({ ...base, headers: { "Set-Cookie": "c=3; Path=/" } })).toEqual([{ name: "c", value: "3", attributes: "Path=/" }]);
  });

  it("finds none without either", () => {
    expect(responseCookies({ ...base, setCookies: undefined })).toEqual([]);
  });
});
