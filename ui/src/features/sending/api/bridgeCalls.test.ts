import { describe, expect, it } from "vitest";
import { request } from "@/features/variables/testing";
import { fakeBridge, okResponse } from "../testing";
import { sendRequest } from "../model/pipeline";
import type { HttpResponse } from "../model/records";

describe("the checked execute_http_request answer on the request road", () => {
  it("an answer that is no response record becomes a System Error that names the wrong field", async () => {
    const fake = fakeBridge(async () => ({ ...okResponse(), status: "200" }) as unknown as HttpResponse);
    const record = await sendRequest(request(), [], {}, { bridge: fake.bridge });
    expect(record).toMatchObject({
      status: 0,
      statusText: "System Error",
      error: "Unexpected answer to execute_http_request: status: Expected number, received string",
    });
  });

  it("a fitting answer reaches the record as sent", async () => {
    const fake = fakeBridge(async () => okResponse({ status: 201, setCookies: [{ url: "http://h/", value: "a=1" }], error: null }));
    const record = await sendRequest(request(), [], {}, { bridge: fake.bridge });
    expect(record).toMatchObject({ status: 201, statusText: "OK", setCookies: [{ url: "http://h/", value: "a=1" }], error: null });
  });
});
