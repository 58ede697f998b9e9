import { describe, expect, it } from "vitest";
import { isSensitiveName, redactBody, redactJson, redactText, redactUrl, redactValue, truncate } from "./redaction";

describe("sensitive names", () => {
  it.each([
    "Authorization", "proxy-authorization", "Cookie", "set-cookie", "access_token", "X-Secret", "password", "db_passwd",
    "pwd", "aws_credentials", "session_id", "X-Signature", "apikey", "x-api-key", "api_key", "API Key", "private_key",
    "private-key", "privatekey",
  ])("%s is sensitive", (name) => expect(isSensitiveName(name)).toBe(true));

  it.each(["page", "accept", "content-type", "api--key", "api__key", "private  key", "user", "keyboard"])("%s is not", (name) =>
    expect(isSensitiveName(name)).toBe(false),
  );
});

describe("the text rule", () => {
  it.each([
    ["Bearer abc", "Bearer abc"],
    ["Bearer abcdefgh", "Bearer <redacted>"],
    ["auth: bearer   abc.def~+/=-9", "auth: bearer <redacted>"],
    ["Token 12345678 and Basic dXNlcjpwYXNz", "Token <redacted> and Basic <redacted>"],
    ["Tokens 12345678", "Tokens 12345678"],
    ["id eyJhbGciOi.eyJzdWIiOjE.sig-_x end", "id <redacted> end"],
    ["Bearer eyJhbGciOi.eyJzdWIiOjE.s", "Bearer <redacted>"],
    ["eyJab.cdef.x stays: too short", "eyJab.cdef.x stays: too short"],
  ])("%j → %j", (text, expected) => expect(redactText(text)).toBe(expected));

  it("a sensitive name with a value is redacted whole, an empty value stays empty", () => {
    expect(redactValue("X-API-Key", "k-123")).toBe("<redacted>");
    expect(redactValue("X-API-Key", "")).toBe("");
    expect(redactValue("X-Note", "Bearer abcdefghij")).toBe("Bearer <redacted>");
  });
});

describe("JSON values", () => {
  it("redacts sensitive members at every depth and keeps a null one", () => {
    const body = {
      password: null,
      pin: 123,
      user: { name: "ana", password: 123, tokens: [{ value: "x" }], profile: { sessionId: false } },
      items: [{ api_key: "k" }, "Bearer abcdefghij", 7, true, null],
    };
    expect(redactJson(body)).toEqual({
      password: null,
      pin: 123,
      user: { name: "ana", password: "<redacted>", tokens: "<redacted>", profile: { sessionId: "<redacted>" } },
      items: [{ api_key: "<redacted>" }, "Bearer <redacted>", 7, true, null],
    });
  });

  it("redacts JSON that a text member wraps", () => {
    const wrapped = { payload: JSON.stringify({ login: { password: "hunter22" }, n: 1 }) };
    expect(redactJson(wrapped)).toEqual({ payload: '{"login":{"password":"<redacted>"},"n":1}' });
  });

  it("a body that parses is written back indented; other text gets the text rule", () => {
    expect(redactBody('{"token":"abc","a":[1]}')).toBe('{\n  "token": "<redacted>",\n  "a": [\n    1\n  ]\n}');
    expect(redactBody("token=abc; Bearer abcdefghij")).toBe("token=abc; Bearer <redacted>");
    expect(redactBody("")).toBe("");
  });
});

describe("truncation", () => {
  it("keeps 4000 characters and names the full length", () => {
    const body = "a".repeat(5000);
    expect(redactBody(body)).toBe(`${"a".repeat(4000)}\n... (truncated, 5000 chars total)`);
    expect(redactBody("a".repeat(4000))).toBe("a".repeat(4000));
  });

  it("never cuts a character made of two code units in half", () => {
    const text = `${"a".repeat(3999)}😀😀${"b".repeat(10)}`;
    const cut = truncate(text);
    expect(cut.startsWith(`${"a".repeat(3999)}😀\n`)).toBe(true);
    expect(cut).toContain("(truncated, 4011 chars total)");
    expect(cut).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])/);
  });

  it("counts characters, so 4000 emoji are not cut", () => {
    const emoji = "😀".repeat(4000);
    expect(truncate(emoji)).toBe(emoji);
  });
});

describe("URLs", () => {
  it.each([
    ["https://api.test/users?token=abc&page=2", "https://api.test/users?token=<redacted>&page=2"],
    ["https://api.test/users?flag&api_key=&x=1", "https://api.test/users?flag&api_key=<redacted>&x=1"],
    ["https://api.test/a?b=1?token=x", "https://api.test/a?b=1?token=x"],
    ["https://ana:s3cret@api.test/users", "https://<redacted>@api.test/users"],
    ["https://ana:s3cret@api.test/u?token=1#access_token=abc", "https://<redacted>@api.test/u?token=<redacted>#<redacted>"],
    ["https://api.test/cb#access_token=abc", "https://api.test/cb#<redacted>"],
    ["https://api.test/x#", "https://api.test/x#"],
    ["{{baseUrl}}/users/{{id}}?session={{sid}}", "{{baseUrl}}/users/{{id}}?session=<redacted>"],
    ["https://api.test/eyJhbGciOi.eyJzdWIiOjE.sig", "https://api.test/<redacted>"],
    ["mail user@host.test", "mail user@host.test"],
  ])("%s → %s", (url, expected) => expect(redactUrl(url)).toBe(expected));
});
