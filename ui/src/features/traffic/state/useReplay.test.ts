import { describe, expect, it } from "vitest";
import { CONNECT_REFUSAL } from "../model/replay";
import { detail } from "../model/testSessions";
import { replaySession } from "./useReplay";

describe("replaySession", () => {
  it("refuses a tunnel without sending anything, as an error result", async () => {
    expect(await replaySession(detail({ method: "CONNECT", url: "a.test:443" }))).toEqual({
      status: 0, statusText: "Error", headers: {}, body: null, isJson: false, time: 0, size: 0, error: CONNECT_REFUSAL,
    });
  });
});
