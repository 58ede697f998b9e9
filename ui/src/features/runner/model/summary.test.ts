import { describe, expect, it } from "vitest";
import { request } from "@/features/variables/testing";
import { thrownStepResult, type StepResult } from "./stepResult";
import { delayFrom, plural, statusText, statusTone, summarize, variableList } from "./summary";

const step = (overrides: Partial<StepResult>): StepResult => ({
  ...thrownStepResult({ id: "a", name: "a", path: "", request: request() }, ""),
  error: undefined,
  failed: false,
  status: 200,
  ...overrides,
});

describe("runner figures", () => {
  it.each([["", 0], ["abc", 0], ["-100", 0], ["250", 250], ["1e3", 1000]])("delay entry %j is %i ms", (text, ms) => {
    expect(delayFrom(text)).toBe(ms);
  });

  it.each<[Partial<StepResult>, string, string]>([
    [{ status: 200 }, "ok", "200"],
    [{ status: 404 }, "warning", "404"],
    [{ status: 0, error: "refused" }, "error", "ERR"],
    [{ status: 500, error: "cut off" }, "error", "500"],
  ])("status of %j is %s, shown as %s", (fields, tone, text) => {
    expect(statusTone(step(fields))).toBe(tone);
    expect(statusText(step(fields))).toBe(text);
  });

  it("counts completed steps, tests and failures, skipping positions not yet run", () => {
    const done = [
      step({ testResults: [{ name: "a", passed: true }, { name: "b", passed: false }], failed: true }),
      undefined,
      step({ testResults: [{ name: "c", passed: true }] }),
    ];
    expect(summarize(done)).toEqual({ completed: 2, testsPassed: 2, testsTotal: 3, failed: 1 });
  });

  it("words and lists", () => {
    expect([plural(1, "request"), plural(3, "request"), plural(0, "request")]).toEqual(["1 request", "3 requests", "0 requests"]);
    expect(variableList(["a", "b"])).toBe("{{a}}, {{b}}");
  });
});
