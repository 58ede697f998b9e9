import { describe, expect, it } from "vitest";
import { inspectorButtons, sessionMenuEntries, type SessionActions } from "./sessionActions";

const both: SessionActions = { onSendToEditor: () => {}, onMockResponse: () => {} };

describe("the context menu's session entries", () => {
  it.each<[string, string, number | null, SessionActions, [string, string]]>([
    ["an answered session with the editor", "GET", 200, both, ["enabled", "enabled"]],
    ["a session in flight", "POST", null, both, ["disabled", "disabled"]],
    ["without the editor's callback", "GET", 200, {}, ["enabled", "hidden"]],
    ["in flight without the callback", "GET", null, {}, ["disabled", "hidden"]],
    ["a tunnel", "CONNECT", 200, both, ["hidden", "hidden"]],
  ])("%s", (_, method, status, actions, [copyAsCurl, sendToEditor]) => {
    expect(sessionMenuEntries({ method, status }, actions)).toEqual({ copyAsCurl, sendToEditor });
  });
});

describe("the inspector's buttons", () => {
  it.each<[string, { method: string; status: number | null } | null, SessionActions, string[]]>([
    ["nothing before the detail is loaded", null, both, []],
    ["all four for an answered request", { method: "GET", status: 200 }, both, ["curl", "replay", "mock", "editor"]],
    ["no Mock without a status", { method: "GET", status: 0 }, both, ["curl", "replay", "editor"]],
    ["neither Mock nor Editor without their callbacks", { method: "GET", status: 200 }, {}, ["curl", "replay"]],
    ["no cURL or Replay for a tunnel", { method: "CONNECT", status: 200 }, both, ["mock", "editor"]],
  ])("%s", (_, detail, actions, shown) => {
    const buttons = inspectorButtons(detail, actions);
    expect(Object.entries(buttons).filter(([, on]) => on).map(([name]) => name)).toEqual(shown);
  });
});
