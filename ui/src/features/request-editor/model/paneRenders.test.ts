import { describe, expect, it } from "vitest";
import { newRequestTemplate, type HttpRequest, type KeyValuePair } from "@/features/workspace";
import { sameBesideAddress, sameKeyValues, sameMarkers } from "./paneRenders";

const row = (key: string, value: string, id = key): KeyValuePair => ({ id, key, value, enabled: true, type: "text" });

describe("what a keystroke in the URL leaves alone", () => {
  const base: HttpRequest = newRequestTemplate();

  it.each<[string, Partial<HttpRequest>, boolean]>([
    ["the URL", { url: "https://a.test/x" }, true],
    ["the params", { params: [row("a", "1")] }, true],
    ["the path variables", { pathVariables: [row("id", "")] }, true],
    ["the method", { method: "POST" }, false],
    ["a field the template lacks", { description: "notes" }, false],
    ["a list edited in place of another", { headers: [...base.headers] }, false],
  ])("a change of %s", (_name, change, same) => {
    expect(sameBesideAddress(base, { ...base, ...change })).toBe(same);
    expect(sameBesideAddress({ ...base, ...change }, base)).toBe(same);
  });

  it("rows made anew with the same keys and values are the same rows", () => {
    expect(sameKeyValues([row("Host", "a.test", "1")], [row("Host", "a.test", "2")])).toBe(true);
    expect(sameKeyValues([row("Host", "a.test")], [row("Host", "b.test")])).toBe(false);
    expect(sameKeyValues([row("Host", "a.test")], [])).toBe(false);
  });

  it("markers compare by what they show", () => {
    const dot = { kind: "dot", tone: "brand", label: "Auth active" } as const;
    expect(sameMarkers({ Params: { kind: "count", count: 2 }, Auth: dot }, { Params: { kind: "count", count: 2 }, Auth: { ...dot } })).toBe(true);
    expect(sameMarkers({ Params: { kind: "count", count: 2 } }, { Params: { kind: "count", count: 3 } })).toBe(false);
    expect(sameMarkers({ Auth: dot }, {})).toBe(false);
    expect(sameMarkers({ Body: dot }, { Body: { ...dot, tone: "amber" } })).toBe(false);
  });
});
