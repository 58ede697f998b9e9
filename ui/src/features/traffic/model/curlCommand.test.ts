// @vitest-environment jsdom
// (jsdom because the code generation feature's entry point loads the interface around it.)
import { execFile, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { curlCommand, curlScript } from "./curlCommand";
import { detail } from "./testSessions";

/** Runs shell text with `curl` standing in as a function that prints each argument it got, NUL-ended. */
function argumentsSeen(shellText: string): string[][] {
  const standIn = `curl() { printf 'CALL\\0'; for a in "$@"; do printf '%s\\0' "$a"; done; }\n`;
  const out = execFileSync("sh", ["-s"], { input: standIn + shellText, encoding: "utf8", cwd: "/tmp" });
  return out
    .split("CALL\0")
    .slice(1)
    .map((call) => call.split("\0").slice(0, -1));
}

const NASTY = [
  ["single quote", "it's"],
  ["double quote", 'say "hi"'],
  ["command substitution", "$(echo pwned)"],
  ["backticks", "`echo pwned`"],
  ["backslashes", "a\\b\\\\c\\n"],
  ["newline", "one\ntwo"],
  ["CR LF", "one\r\ntwo"],
  ["non-ASCII", "olá — 日本 🚀"],
  ["variable", "$HOME ${PATH}"],
  ["glob and semicolon", "*; echo pwned"],
];

describe("cURL form of a session", () => {
  it("writes method, URL, each header but host and the length headers, and the body", () => {
    const command = curlCommand(
      detail({
        method: "POST",
        url: "http://a.test/p?x=1&y=2",
        requestHeaders: { Host: "a.test", "Content-Length": "2", "TRANSFER-ENCODING": "chunked", accept: "*/*", "x-id": "7" },
        requestBody: "{}",
      }),
    );
    expect(command).toBe(["curl -X 'POST' 'http://a.test/p?x=1&y=2'", "  -H 'accept: */*'", "  -H 'x-id: 7'", "  --data-raw '{}'"].join(" \\\n"));
    expect(argumentsSeen(command)).toEqual([["-X", "POST", "http://a.test/p?x=1&y=2", "-H", "accept: */*", "-H", "x-id: 7", "--data-raw", "{}"]]);
  });

  it("leaves out the body option for an empty body", () => {
    expect(curlCommand(detail({ requestBody: "" }))).not.toContain("--data");
  });

  it.each(NASTY)("passes %s through the shell unchanged in every argument", (_, value) => {
    const command = curlCommand(detail({ method: `GET${value}`, url: `http://a.test/${value}`, requestHeaders: { [`x-${value}`]: value }, requestBody: value }));
    expect(argumentsSeen(command)).toEqual([["-X", `GET${value}`, `http://a.test/${value}`, "-H", `x-${value}: ${value}`, "--data-raw", value]]);
  });
});

describe("cURL form run by the real curl", () => {
  let server: Server;
  let received: Promise<string>;
  beforeAll(async () => {
    received = new Promise((done) => {
      server = createServer((request, response) => {
        let body = "";
        request.on("data", (chunk) => (body += chunk));
        request.on("end", () => {
          response.end();
          done(body);
        });
      });
    });
    await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  });
  afterAll(() => new Promise<void>((done) => server.close(() => done())));

  it("sends a body that begins with '@' as written, never the file it names", async () => {
    const folder = mkdtempSync(join(tmpdir(), "curl-body-"));
    const file = join(folder, "private.txt");
    writeFileSync(file, "contents of a local file");
    const { port } = server.address() as AddressInfo;
    const command = curlCommand(detail({ method: "POST", url: `http://127.0.0.1:${port}/`, requestHeaders: {}, requestBody: `@${file}` }));
    await new Promise<void>((done, fail) => execFile("sh", ["-c", `${command} --silent --noproxy '*'`], (error) => (error ? fail(error) : done())));
    expect(await received).toBe(`@${file}`);
    rmSync(folder, { recursive: true });
  });
});

describe("cURL script of the ticked sessions", () => {
  const now = new Date("2024-05-01T09:30:00.000Z");

  it("starts with the shell line and the export stamp, leaves out CONNECT, and ends with a line break", () => {
    const script = curlScript(
      [
        detail({ sequence: 4, url: "http://a.test/1", requestHeaders: {} }),
        detail({ sequence: 5, method: "CONNECT", url: "a.test:443", requestHeaders: {} }),
        detail({ sequence: 6, method: "DELETE", url: "http://a.test/2", requestHeaders: {} }),
      ],
      now,
    );
    expect(script).toBe(
      [
        "#!/bin/sh",
        "# Exported from Tolvaro Quorvelin — 2024-05-01T09:30:00.000Z",
        "",
        "# ── #4 GET http://a.test/1",
        "curl -X 'GET' 'http://a.test/1'",
        "",
        "# ── #6 DELETE http://a.test/2",
        "curl -X 'DELETE' 'http://a.test/2'",
        "",
      ].join("\n"),
    );
  });

  it("says above a command whose request body was kept only in part that it sends only that part", () => {
    const script = curlScript([detail({ sequence: 7, method: "POST", url: "http://a.test/up", requestHeaders: {}, requestBody: "abc", requestBodyCut: true })], now);
    expect(script).toContain(
      ["# ── #7 POST http://a.test/up", "# Only the first part of the request body was kept: this command sends only that part", "curl -X 'POST' 'http://a.test/up'"].join("\n"),
    );
    expect(argumentsSeen(script)).toEqual([["-X", "POST", "http://a.test/up", "--data-raw", "abc"]]);
  });

  it.each(NASTY)("keeps %s in a URL from leaving its comment line or its argument", (_, value) => {
    const url = `http://a.test/${value}\necho pwned\r\necho pwned`;
    const script = curlScript([detail({ url, requestHeaders: { "x-v": value } })], now);
    expect(script.split("\n").filter((line) => line.startsWith("# ──"))).toHaveLength(1);
    expect(argumentsSeen(script)).toEqual([["-X", "GET", url, "-H", `x-v: ${value}`]]);
  });
});
