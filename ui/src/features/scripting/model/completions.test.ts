import { describe, expect, it } from "vitest";
import { completeScript } from "./completions";

const labels = (text: string, kind: "pre" | "post") => completeScript(text, kind)?.options.map((o) => o.label) ?? null;

describe("script completion", () => {
  it.each<[string, "pre" | "post", string[] | null]>([
    ["pm.", "pre", ["variables", "environment", "collectionVariables", "globals", "expect", "request"]],
    ["pm.", "post", ["variables", "environment", "collectionVariables", "globals", "expect", "request", "response", "test"]],
    ["pm.re", "post", ["request", "response"]],
    ["pm.request.headers.", "pre", ["get", "add", "upsert", "remove"]],
    ["pm.request.headers.", "post", ["get"]],
    ["pm.request.body.", "pre", ["raw"]],
    ["pm.response.to.have.", "post", ["status"]],
    ["pm.response.", "pre", null],
    ["pm.nothing.", "post", null],
    ["xpm.", "post", null],
    ["pm.expect(pm.response.json().id).to.be.", "post", ["to", "be", "have", "and", "not", "equal", "eql", "include", "a", "ok", "above", "below", "status"]],
    ["pm.expect(x).e", "pre", ["equal", "eql"]],
    ["const a = 1", "pre", null],
  ])("%s (%s)", (text, kind, expected) => {
    expect(labels(text, kind)).toEqual(expected);
  });

  it("gives the partial word's start and the entries' details", () => {
    const answer = completeScript("  pm.environment.se", "pre")!;
    expect(answer.from).toBe("  pm.environment.".length);
    expect(answer.options).toEqual([{ label: "set", kind: "function", detail: "(key, value)", info: "Sets a environment variable", apply: "set(" }]);
    expect(completeScript("pm.variables.g", "pre")!.options[0].info).toBe("Reads a  variable");
    expect(completeScript("pm.ex", "pre")!.options[0]).toMatchObject({ apply: "expect(${value})", snippet: true });
  });
});
