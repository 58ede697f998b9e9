// Runs what the generators write, with real curl, python3 and node, against an echo server on
// 127.0.0.1, and checks that the server got exactly the method, headers and body of the request.
import { execFile, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { HttpRequest } from "@/features/workspace";
import { headerMap } from "./requestParts";
import { generateSnippet } from "./snippet";
import { request, row } from "./testRequests";

interface Received {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

let server: Server;
let origin = "";
let received: Received[] = [];
const scratch = mkdtempSync(join(tmpdir(), "codegen-run-"));
const marker = join(scratch, "ran");

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", () => {
      received.push({ method: req.method ?? "", url: req.url ?? "", headers: req.headers, body: Buffer.concat(chunks) });
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end('{"ok":true}');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
  rmSync(scratch, { recursive: true, force: true });
});
beforeEach(() => {
  received = [];
});

/** Every character that a careless quoting would turn into code or lose, aimed at the marker file. */
const hostile = `it's "q" $(touch ${marker}) \`touch ${marker}\` back\\slash \\"; touch ${marker}; #`;
/** Header values cannot hold line breaks, and non-ASCII header text is not portable; the rest can. */
const hostileText = `${hostile}\nline two\r\ncafé ✓ 日本 \u2028`;

const cases: [string, Partial<HttpRequest>][] = [
  [
    "JSON body, bearer auth",
    {
      method: "POST",
      headers: [row("X-Quote", hostile), row("X-Off", "no", { enabled: false })],
      auth: { type: "bearer", bearerToken: hostile },
      bodyType: "json",
      bodyContent: JSON.stringify({ text: hostileText, n: 1, yes: true, none: null }, null, 2),
    },
  ],
  [
    "raw body with its content type, basic auth, hostile query",
    {
      method: "PATCH",
      params: [row("q", hostileText), row("plain", "1")],
      headers: [row("Content-Type", "text/plain; charset=utf-8")],
      auth: { type: "basic", basicUsername: hostile, basicPassword: "pässword" },
      bodyType: "raw",
      bodyContent: `@/etc/passwd ${hostileText}`,
    },
  ],
  [
    "JSON body under a pasted lower-case content-type header",
    { method: "POST", headers: [row("content-type", "application/json")], bodyType: "json", bodyContent: '{"a":1}' },
  ],
  [
    "urlencoded fields",
    { method: "PUT", bodyType: "x-www-form-urlencoded", bodyParams: [row("@field", hostileText), row("a=b", "@/etc/passwd"), row("off", "x", { enabled: false })] },
  ],
  [
    "multipart text fields",
    { method: "POST", bodyType: "form-data", bodyParams: [row("text", hostileText), row("file-like", "@/etc/passwd"), row("off", "x", { enabled: false })] },
  ],
];

type Fields = [string, string][];

async function formFieldsOf(got: Received): Promise<Fields> {
  const form = await new Response(new Uint8Array(got.body), { headers: { "content-type": String(got.headers["content-type"]) } }).formData();
  return [...form.entries()].map(([key, value]) => [key, String(value)]);
}

/** FormData writes every line break of a multipart value as CRLF, as browsers must. */
const crlf = (text: string) => text.replace(/\r?\n/g, "\r\n");

async function expectReceived(req: HttpRequest, multipartCrlf: boolean) {
  expect(received).toHaveLength(1);
  const [got] = received;
  expect(got.method).toBe(req.method);
  const sentUrl = new URL(generateSnippet(req, "http").split(" ")[1], origin);
  expect(new URL(got.url, origin).searchParams.toString()).toBe(sentUrl.searchParams.toString());
  for (const [name, value] of headerMap(req)) {
    // Node reads header bytes as Latin-1; the clients send them as Latin-1 too.
    expect(got.headers[name.toLowerCase()], name).toBe(value);
  }
  const active = req.bodyParams
    .filter((r) => r.enabled)
    .map((r): [string, string] => [r.key, multipartCrlf && req.bodyType === "form-data" ? crlf(r.value) : r.value]);
  if (req.bodyType === "json" || req.bodyType === "raw") expect(got.body.toString("utf8")).toBe(req.bodyContent);
  else expect(await formFieldsOf(got)).toEqual(active);
  expect(existsSync(marker), "a quoted value ran as code").toBe(false);
}

function run(command: string, args: string[]): Promise<string> {
  return new Promise((resolve, reject) => {
    execFile(command, args, { timeout: 15000 }, (error, stdout, stderr) => (error ? reject(new Error(`${error.message}\n${stderr}`)) : resolve(stdout)));
  });
}

const pythonHasRequests = spawnSync("python3", ["-c", "import requests"]).status === 0;

const runners: { form: string; skip?: string; multipartCrlf?: boolean; run: (code: string) => Promise<string> }[] = [
  { form: "curl", run: (code) => run("sh", ["-c", code]) },
  { form: "javascript-fetch", multipartCrlf: true, run: (code) => run(process.execPath, ["-e", code]) },
  {
    form: "python-requests",
    skip: pythonHasRequests ? undefined : "python3 has no requests module (Debian package python3-requests)",
    run: (code) => run("python3", ["-c", code]),
  },
];

describe.each(runners)("the $form snippet, run", ({ form, skip, multipartCrlf, run: runSnippet }) => {
  it.skipIf(skip !== undefined).each(cases)(`sends exactly what was asked: %s${skip ? ` (skipped: ${skip})` : ""}`, async (_, overrides) => {
    const req = request({ url: `${origin}/echo/path`, timeout: 5000, ...overrides });
    const output = await runSnippet(generateSnippet(req, form));
    expect(output).toContain("ok");
    await expectReceived(req, multipartCrlf === true);
  });
});
