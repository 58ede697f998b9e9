// WebSocket tabs in real Chromium, as a guest through the workbench against `quorvelin --serve`
// and a WebSocket server of the test's own on 127.0.0.1: talk to an echo, disconnect, a server
// that goes away with 1001, a wss:// server whose certificate the back end trusts through
// SSL_CERT_FILE, and a tab whose closing ends its socket.
import { createHash } from "node:crypto";
import { rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import type { AddressInfo, Socket } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useDevPages } from "./devPages";
import { startBrowserEnvironment } from "./environment";
import { makeLoopbackCertificate } from "./loopbackCertificate";

// A certificate for the local wss:// server, trusted by the back end alone.
const certificate = makeLoopbackCertificate("websocket");

const started = await startBrowserEnvironment({ backEndEnv: { SSL_CERT_FILE: certificate.certPath } });
const env = typeof started === "string" ? null : started;
if (typeof started === "string") console.warn(`Skipping the WebSocket browser tests: ${started}`);

const SHOTS = process.env.QUORVELIN_SCREENSHOTS;
const HANDSHAKE_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
const OP_TEXT = 0x1;
const OP_CLOSE = 0x8;
const OP_PING = 0x9;
const OP_PONG = 0xa;

/** One unmasked server frame, FIN set. */
function frame(opcode: number, payload: Buffer): Buffer {
  const length = payload.length;
  const head = length < 126 ? Buffer.from([0x80 | opcode, length]) : Buffer.from([0x80 | opcode, 126, length >> 8, length & 0xff]);
  return Buffer.concat([head, payload]);
}

const closeFrame = (code: number, reason: string) => {
  const payload = Buffer.alloc(2 + Buffer.byteLength(reason));
  payload.writeUInt16BE(code, 0);
  payload.write(reason, 2);
  return frame(OP_CLOSE, payload);
};

/** Reads the masked client frames in `buffer`; gives them with what is left over. */
function readFrames(buffer: Buffer): { frames: { opcode: number; payload: Buffer }[]; rest: Buffer } {
  const frames: { opcode: number; payload: Buffer }[] = [];
  let at = 0;
  while (buffer.length - at >= 2) {
    const opcode = buffer[at] & 0x0f;
    let length = buffer[at + 1] & 0x7f;
    let offset = at + 2;
    if (length === 126) {
      if (buffer.length < offset + 2) break;
      length = buffer.readUInt16BE(offset);
      offset += 2;
    } else if (length === 127) {
      if (buffer.length < offset + 8) break;
      length = Number(buffer.readBigUInt64BE(offset));
      offset += 8;
    }
    if (buffer.length < offset + 4 + length) break;
    const mask = buffer.subarray(offset, offset + 4);
    const payload = Buffer.from(buffer.subarray(offset + 4, offset + 4 + length));
    for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
    frames.push({ opcode, payload });
    at = offset + 4 + length;
  }
  return { frames, rest: buffer.subarray(at) };
}

interface WsServer {
  server: Server;
  url: string;
  /** What the handshakes asked for: path with query and the Authorization header. */
  handshakes: { path: string; authorization: string | undefined }[];
  /** How many sockets are still open. */
  open: () => number;
  /** Ends the open sockets and the server. */
  close: () => Promise<void>;
}

/** /echo echoes text frames; /going-away greets, then closes with 1001 "going away". */
async function startWsServer(tls = false): Promise<WsServer> {
  const sockets = new Set<Socket>();
  const handshakes: WsServer["handshakes"] = [];
  const refuse = (_request: unknown, response: { writeHead(status: number): { end(): void } }) => response.writeHead(426).end();
  const server: Server = tls
    ? createHttpsServer({ key: certificate.key, cert: certificate.cert }, refuse)
    : createServer(refuse);
  server.on("upgrade", (request, socket: Socket) => {
    const key = request.headers["sec-websocket-key"];
    handshakes.push({ path: request.url ?? "", authorization: request.headers.authorization });
    const accept = createHash("sha1").update(`${key}${HANDSHAKE_GUID}`).digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => socket.destroy());
    if (request.url?.startsWith("/going-away")) {
      socket.resume();
      socket.write(frame(OP_TEXT, Buffer.from("welcome")));
      setTimeout(() => socket.end(closeFrame(1001, "going away")), 300);
      return;
    }
    let pending: Buffer = Buffer.alloc(0);
    socket.on("data", (chunk: Buffer) => {
      const { frames, rest } = readFrames(Buffer.concat([pending, chunk]));
      pending = rest;
      for (const { opcode, payload } of frames) {
        if (opcode === OP_TEXT) socket.write(frame(OP_TEXT, Buffer.from(`echo: ${payload.toString("utf8")}`)));
        else if (opcode === OP_PING) socket.write(frame(OP_PONG, payload));
        else if (opcode === OP_CLOSE) socket.end(frame(OP_CLOSE, payload));
      }
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return { server, url: `${tls ? "wss" : "ws"}://127.0.0.1:${(server.address() as AddressInfo).port}`, handshakes, open: () => sockets.size,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((done) => server.close(() => done()));
    },
  };
}

describe.skipIf(env === null)("WebSocket tabs in Chromium", () => {
  let page: Page;
  let ws: WsServer;
  let wss: WsServer;

  beforeAll(async () => {
    ws = await startWsServer();
    wss = await startWsServer(true);
  });

  afterAll(async () => {
    await ws?.close();
    await wss?.close();
    rmSync(certificate.folder, { recursive: true, force: true });
  });

  const pages = useDevPages(
    () => env!,
    "/",
    async (opened) => {
      await opened.getByRole("button", { name: "Continue as Guest" }).click();
      await opened.getByRole("tablist", { name: "Open tabs" }).waitFor();
    },
    { width: 1400, height: 900 },
  );
  beforeEach(() => {
    page = pages.page;
    ws.handshakes.length = 0;
  });

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/websocket-${name}.png` });
  };
  const setUrl = async (url: string) => {
    await page.getByLabel("Request URL").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.insertText(url);
  };
  const panel = () => page.getByRole("region", { name: "WebSocket" });
  const status = () => panel().getByRole("status");
  const log = () => panel().getByRole("list", { name: "Log" });

  it("connects, sends text and sees the echo, then disconnects with the client's close", async () => {
    await setUrl(`${ws.url}/echo`);
    await panel().getByText(/Clique em Connect para abrir a conexão/).waitFor();
    await shot("idle");
    await page.getByRole("button", { name: "Connect" }).click();
    await expect.poll(() => status().textContent()).toBe("Conectado");
    await page.getByRole("button", { name: "Disconnect" }).waitFor();

    const composer = panel().getByRole("textbox", { name: "Mensagem" });
    await composer.fill('{"hello":"socket"}');
    await composer.press("Control+Enter");
    await log().getByRole("button", { name: 'echo: {"hello":"socket"}' }).waitFor();
    await log().locator('[data-kind="sent"]').getByText('{"hello":"socket"}').waitFor();
    await expect.poll(() => status().textContent()).toBe("Conectado · 2 mensagens");
    await shot("open");

    await page.getByRole("button", { name: "Disconnect" }).click();
    await log().locator('[data-kind="close"]').getByText("Closed by client").waitFor();
    await expect.poll(() => status().textContent()).toBe("Encerrado · 2 mensagens");
    await page.getByRole("button", { name: "Connect" }).waitFor();
    expect(await composer.isDisabled()).toBe(true);
    await expect.poll(() => ws.open()).toBe(0);
    await shot("closed");
  });

  it("a wss:// server with a certificate trusted through SSL_CERT_FILE echoes", async () => {
    await setUrl(`${wss.url}/echo`);
    await page.getByRole("button", { name: "Connect" }).click();
    await expect.poll(() => status().textContent()).toBe("Conectado");
    const composer = panel().getByRole("textbox", { name: "Mensagem" });
    await composer.fill("over tls");
    await panel().getByRole("button", { name: "Send" }).click();
    await log().getByRole("button", { name: "echo: over tls" }).waitFor();
    await page.getByRole("button", { name: "Disconnect" }).click();
    await log().getByText("Closed by client").waitFor();
  });

  it("a server that goes away closes with its code and reason", async () => {
    await setUrl(`${ws.url}/going-away`);
    await page.getByRole("button", { name: "Connect" }).click();
    await log().getByRole("button", { name: "welcome" }).waitFor();
    await log().locator('[data-kind="close"]').getByText("Closed by server (1001): going away").waitFor();
    await expect.poll(() => status().textContent()).toBe("Encerrado · 1 mensagem");
    await page.getByRole("button", { name: "Connect" }).waitFor();
    await shot("going-away");
  });

  it("the handshake carries the tab's auth and params; closing the tab ends the socket", async () => {
    await setUrl(`${ws.url}/echo?room=1`);
    await page.getByRole("tab", { name: /^Auth/ }).click();
    await page.getByRole("combobox", { name: "Auth Type" }).click();
    await page.getByRole("option", { name: /Bearer/ }).click();
    await page.getByLabel("Token").click();
    await page.keyboard.insertText("t0k");
    await page.getByRole("button", { name: "Connect" }).click();
    await expect.poll(() => status().textContent()).toBe("Conectado");
    expect(ws.handshakes).toEqual([{ path: "/echo?room=1", authorization: "Bearer t0k" }]);
    expect(ws.open()).toBe(1);

    await page.getByRole("button", { name: /^Close / }).first().click();
    const unsaved = page.getByRole("button", { name: "Close without Saving" });
    if (await unsaved.isVisible().catch(() => false)) await unsaved.click();
    await expect.poll(() => ws.open()).toBe(0);
  });

  it("the gallery shows the panel in its states", async () => {
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(env!.entry("/dev/gallery?section=websocket"));
    const section = page.locator('[data-gallery-section="websocket"]');
    await section.getByText("Encerrado · 1 mensagem").waitFor();
    for (const text of ["Desconectado", "Conectando…", "Conectado · 4 mensagens", "Connection failed: connection refused", "‹binário · 4 bytes› AAECAw=="])
      await section.getByText(text).first().waitFor();
    if (SHOTS) await section.screenshot({ path: `${SHOTS}/websocket-gallery.png` });
    expect(errors).toEqual([]);
  });

  it("a refused connection leaves one error line and the status Encerrado", async () => {
    const closed = createServer();
    await new Promise<void>((done) => closed.listen(0, "127.0.0.1", done));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((done) => closed.close(done));
    await setUrl(`ws://127.0.0.1:${port}/`);
    await page.getByRole("button", { name: "Connect" }).click();
    await log().locator('[data-kind="error"]').getByText(/^Connection failed: /).waitFor();
    await expect.poll(() => status().textContent()).toBe("Encerrado");
    await shot("refused");
  });
});
