import { describe, expect, it } from "vitest";
import { appendCapped, entryText, expandedText, headerText, isWebSocketUrl, messageCount, WS_LOG_CAP, type WsKind, type WsLogEntry } from "./wsLog";

const entry = (kind: WsKind, data = "", seq = 1): WsLogEntry => ({ seq, at: 0, kind, data });
const entries = (n: number, from = 1) => Array.from({ length: n }, (_, i) => entry("message", "", from + i));

describe("the log cap", () => {
  it.each([
    { held: 0, added: 3, length: 3, first: 1 },
    { held: WS_LOG_CAP - 1, added: 1, length: WS_LOG_CAP, first: 1 },
    { held: WS_LOG_CAP, added: 1, length: WS_LOG_CAP, first: 2 },
    { held: WS_LOG_CAP, added: 10, length: WS_LOG_CAP, first: 11 },
    { held: 0, added: WS_LOG_CAP + 5, length: WS_LOG_CAP, first: 6 },
  ])("$held held + $added added keeps $length, oldest kept is #$first", ({ held, added, length, first }) => {
    const log = appendCapped(entries(held), entries(added, held + 1));
    expect(log).toHaveLength(length);
    expect(log[0].seq).toBe(first);
    expect(log[log.length - 1].seq).toBe(held + added);
  });
});

describe("how entries read", () => {
  it.each([
    { kind: "binary", data: "AAECAw==", text: "‹binário · 4 bytes› AAECAw==" },
    { kind: "binary", data: "AAECAwQF", text: "‹binário · 6 bytes› AAECAwQF" },
    { kind: "binary", data: "AAE=", text: "‹binário · 2 bytes› AAE=" },
    { kind: "binary", data: "", text: "‹binário · 0 bytes› " },
    { kind: "open", data: "", text: "Conectado" },
    { kind: "open", data: "101 Switching Protocols", text: "Conectado · 101 Switching Protocols" },
    { kind: "close", data: "1001 going away", text: "1001 going away" },
    { kind: "error", data: "Not connected", text: "Not connected" },
    { kind: "message", data: '{"a":1}', text: '{"a":1}' },
    { kind: "sent", data: "hi \n", text: "hi \n" },
  ] as const)("$kind $data", ({ kind, data, text }) => expect(entryText(entry(kind, data))).toBe(text));

  it.each([
    { kind: "message", data: '{"a":[1]}', shown: '{\n  "a": [\n    1\n  ]\n}' },
    { kind: "sent", data: "[true]", shown: "[\n  true\n]" },
    { kind: "message", data: "not json {", shown: "not json {" },
    { kind: "binary", data: "e30=", shown: "‹binário · 2 bytes› e30=" },
  ] as const)("expanded $kind $data", ({ kind, data, shown }) => expect(expandedText(entry(kind, data))).toBe(shown));
});

describe("the header", () => {
  const log = [entry("open"), entry("sent", "a"), entry("message", "b"), entry("binary", "AA=="), entry("error", "x"), entry("close", "1000")];
  it.each([
    { status: "idle", log: [], text: "Desconectado" },
    { status: "connecting", log: [], text: "Conectando…" },
    { status: "open", log: log.slice(0, 2), text: "Conectado · 1 mensagem" },
    { status: "closed", log, text: "Encerrado · 3 mensagens" },
    { status: "closed", log: [entry("open"), entry("close")], text: "Encerrado" },
  ] as const)("$status with $log.length entries", ({ status, log, text }) => expect(headerText({ status, log: [...log] })).toBe(text));

  it("counts messages only", () => expect(messageCount(log)).toBe(3));
});

it.each([
  ["ws://h", true],
  ["  WSS://h/x", true],
  ["Ws://h", true],
  ["http://h", false],
  ["ws:/h", false],
  ["wss:", false],
  ["x ws://h", false],
])("%j is a WebSocket URL: %s", (url, yes) => expect(isWebSocketUrl(url)).toBe(yes));
