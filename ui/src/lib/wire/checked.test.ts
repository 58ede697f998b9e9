import { describe, expect, it, vi } from "vitest";
import { appVersionSchema, httpResponseSchema, streamChunkSchema } from "./records";
import { invokeChecked, listenChecked } from "./checked";
import type { EventHandler } from "@/lib/bridge/bridge";

// Answers exactly as the back end writes them.
const OK_ANSWER =
  '{"status":200,"statusText":"OK","time":12,"size":2,"headers":{"content-type":"application/json"},"body":"{}","isJson":true,"error":null,"setCookies":[{"url":"http://127.0.0.1:8080/","value":"sid=1; Path=/"}]}';
const ERROR_ANSWER = '{"status":0,"statusText":"Error","time":0,"size":0,"headers":{},"body":"","isJson":false,"error":"Connection refused","setCookies":[]}';
const CANCELLED_ANSWER = '{"status":0,"statusText":"Cancelled","time":37,"size":0,"headers":{},"body":"","isJson":false,"error":"Request cancelled","setCookies":[]}';

const answering = (answer: unknown) => ({ invoke: async <T>() => answer as T });
const ok = JSON.parse(OK_ANSWER);

describe("invokeChecked with the execute_http_request answer", () => {
  it.each([
    ["a response", OK_ANSWER],
    ["a failed request", ERROR_ANSWER],
    ["a cancelled request", CANCELLED_ANSWER],
    ["a 599 with an empty reason and no cookies", '{"status":599,"statusText":"","time":1,"size":0,"headers":{},"body":"","isJson":false,"error":null,"setCookies":[]}'],
  ])("passes %s through unchanged", async (_name, text) => {
    const answer = JSON.parse(text);
    await expect(invokeChecked("execute_http_request", {}, httpResponseSchema, answering(answer))).resolves.toEqual(answer);
  });

  it.each([
    ["no answer", null, "Expected object, received null"],
    ["a status as text", { ...ok, status: "200" }, "status: Expected number, received string"],
    ["a status beyond 16 bits", { ...ok, status: 70000 }, "status: Number must be less than or equal to 65535"],
    ["a negative time", { ...ok, time: -1 }, "time: Number must be greater than or equal to 0"],
    ["a fractional size", { ...ok, size: 1.5 }, "size: Expected integer, received float"],
    ["a header value that is not text", { ...ok, headers: { "x-n": 1 } }, "headers.x-n: Expected string, received number"],
    ["no body", { ...ok, body: undefined }, "body: Required"],
    ["isJson as text", { ...ok, isJson: "true" }, "isJson: Expected boolean, received string"],
    ["an error that is not text", { ...ok, error: { code: 1 } }, "error: Expected string, received object"],
    ["a cookie without its value", { ...ok, setCookies: [{ url: "http://h/" }] }, "setCookies.0.value: Required"],
    ["two faults at once", { ...ok, statusText: 1, body: null }, "statusText: Expected string, received number; body: Expected string, received null"],
  ])("rejects %s, naming the field", async (_name, answer, issue) => {
    await expect(invokeChecked("execute_http_request", {}, httpResponseSchema, answering(answer))).rejects.toBe(
      `Unexpected answer to execute_http_request: ${issue}`,
    );
  });

  it("passes the bridge's own rejection on unchanged", async () => {
    const via = { invoke: () => Promise.reject("The connection to the Quorvelin back end was closed.") };
    await expect(invokeChecked("execute_http_request", {}, httpResponseSchema, via)).rejects.toBe("The connection to the Quorvelin back end was closed.");
  });
});

describe("invokeChecked with the plugin:app|version answer", () => {
  it.each([
    ["1.4.4", null],
    ["", "Unexpected answer to plugin:app|version: String must contain at least 1 character(s)"],
    [144, "Unexpected answer to plugin:app|version: Expected string, received number"],
    [{ version: "1.4.4" }, "Unexpected answer to plugin:app|version: Expected string, received object"],
  ])("%j", async (answer, rejection) => {
    const call = invokeChecked("plugin:app|version", {}, appVersionSchema, answering(answer));
    if (rejection === null) await expect(call).resolves.toBe(answer);
    else await expect(call).rejects.toBe(rejection);
  });
});

describe("listenChecked with http-stream-chunk payloads", () => {
  it("hands on fitting payloads and drops, with a console line, those that do not fit", async () => {
    let deliver: EventHandler = () => {};
    const via = {
      listen: async <T>(_event: string, handler: EventHandler<T>) => {
        deliver = handler as EventHandler;
        return async () => {};
      },
    };
    const seen: unknown[] = [];
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await listenChecked("http-stream-chunk", streamChunkSchema, (message) => seen.push(message.payload), via);

    const frames: unknown[] = [
      { requestId: "r1", chunk: "data: a\n\n" },
      { requestId: "r1", chunk: 5 },
      { chunk: "data: b\n\n" },
      null,
      { requestId: "r1", chunk: "" },
    ];
    for (const payload of frames) deliver({ event: "http-stream-chunk", id: 1, payload });

    expect(seen).toEqual([
      { requestId: "r1", chunk: "data: a\n\n" },
      { requestId: "r1", chunk: "" },
    ]);
    expect(errors.mock.calls.map(([text]) => text)).toEqual([
      "Unexpected payload of http-stream-chunk: chunk: Expected string, received number",
      "Unexpected payload of http-stream-chunk: requestId: Required",
      "Unexpected payload of http-stream-chunk: Expected object, received null",
    ]);
    errors.mockRestore();
  });
});
