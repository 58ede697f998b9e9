import { describe, expect, it } from "vitest";
import { newRequestTemplate, type Auth, type HttpRequest, type KeyValuePair } from "@/features/workspace";
import { buildHandshake } from "./handshake";

const row = (key: string, value: string, enabled = true): KeyValuePair => ({ id: key, key, value, enabled });
const request = (patch: Partial<HttpRequest>): HttpRequest => ({ ...newRequestTemplate(), id: "r1", headers: [], ...patch });
const auth = (a: Partial<Auth>): Auth => ({ type: "none", ...a });

describe("the handshake from a tab", () => {
  it("resolves the URL, keeps enabled named headers trimmed and in order", () => {
    const hs = buildHandshake(
      request({ url: " {{base}}/live ", headers: [row(" X-A ", "{{v}}"), row("X-Off", "1", false), row("  ", "blank"), row("X-B", "2")] }),
      { base: "wss://127.0.0.1:9", v: "one" },
    );
    expect(hs).toEqual({ url: "wss://127.0.0.1:9/live", headers: [{ key: "X-A", value: "one" }, { key: "X-B", value: "2" }] });
  });

  it.each([
    { name: "bearer", auth: auth({ type: "bearer", bearerToken: "t0k" }), header: "Bearer t0k" },
    { name: "basic", auth: auth({ type: "basic", basicUsername: "ana", basicPassword: "" }), header: `Basic ${btoa("ana:")}` },
    { name: "empty bearer", auth: auth({ type: "bearer", bearerToken: "" }), header: undefined },
    { name: "digest", auth: auth({ type: "digest", digestUsername: "a", digestPassword: "b" }), header: undefined },
  ])("$name auth adds Authorization $header", ({ auth, header }) => {
    const hs = buildHandshake(request({ url: "ws://h/", auth }), {});
    expect(hs.headers.find((h) => h.key === "Authorization")?.value).toBe(header);
  });

  it("an Authorization header of the tab wins over the auth, whatever its case", () => {
    const hs = buildHandshake(request({ url: "ws://h/", headers: [row("authorization", "Mine")], auth: auth({ type: "bearer", bearerToken: "t" }) }), {});
    expect(hs.headers).toEqual([{ key: "authorization", value: "Mine" }]);
  });

  it.each([
    { apiKeyIn: "query", url: "ws://h/p", expected: "ws://h/p?my%20key=a%26b" },
    { apiKeyIn: "query", url: "ws://h/p?x=1", expected: "ws://h/p?x=1&my%20key=a%26b" },
  ] as const)("an API key in the query of $url", ({ apiKeyIn, url, expected }) => {
    const hs = buildHandshake(request({ url, auth: auth({ type: "apikey", apiKeyKey: "my key", apiKeyValue: "a&b", apiKeyIn }) }), {});
    expect(hs.url).toBe(expected);
    expect(hs.headers).toEqual([]);
  });

  it("an API key header is added unless the tab has one of that name", () => {
    const key = auth({ type: "apikey", apiKeyKey: "X-Key", apiKeyValue: "s" });
    expect(buildHandshake(request({ url: "ws://h/", auth: key }), {}).headers).toEqual([{ key: "X-Key", value: "s" }]);
    expect(buildHandshake(request({ url: "ws://h/", auth: key, headers: [row("x-key", "own")] }), {}).headers).toEqual([{ key: "x-key", value: "own" }]);
  });

  it("a param already in the URL's query occurs once", () => {
    const hs = buildHandshake(request({ url: "ws://h/s?room=1&x=2", params: [row("room", "1"), row("off", "1", false)] }), {});
    expect(hs.url).toBe("ws://h/s?x=2&room=1");
  });
});
