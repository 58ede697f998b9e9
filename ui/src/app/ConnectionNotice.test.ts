import { describe, expect, it } from "vitest";
import type { ConnectionState } from "@/lib/bridge/bridge";
import { noticeFor } from "./ConnectionNotice";

describe("the connection notice", () => {
  it.each<[ConnectionState, string | null, boolean]>([
    ["connecting", null, false],
    ["open", null, false],
    ["no-back-end", null, false],
    ["closed", "The connection to Quorvelin was closed.", true],
    ["refused", "This page has no valid access token. Open the address Quorvelin printed.", false],
    ["no-token", "This page has no valid access token. Open the address Quorvelin printed.", false],
  ])("%s: %s", (state, message, reload) => {
    const notice = noticeFor(state);
    expect(notice?.message ?? null).toBe(message);
    expect(notice?.reload ?? false).toBe(reload);
  });
});
