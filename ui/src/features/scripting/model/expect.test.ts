import { describe, expect, it } from "vitest";
import { expectChain } from "./expect";

// Runs an assertion chain as a script would write it; gives the failure message or "passed".
function check(write: (pmExpect: (v: unknown) => any) => unknown): string {
  try {
    write(expectChain as (v: unknown) => any);
    return "passed";
  } catch (error) {
    return (error as Error).message;
  }
}

describe("pm.expect chains", () => {
  it.each<[string, (e: (v: unknown) => any) => unknown, string]>([
    ["chained above and negated above", (e) => e(5).to.be.above(3).and.not.be.above(10), "passed"],
    ["include in a list", (e) => e([1, 2]).to.include(2), "passed"],
    ["include missing from a list", (e) => e([1, 2]).to.include(3), "Expected [1,2] to include 3"],
    ["include on an object", (e) => e({ a: 1 }).to.include("a"), 'Expected {"a":1} to include "a"'],
    ["include in text, negated", (e) => e("hello").to.not.include("ell"), 'Expected not to include "ell"'],
    ["above on text", (e) => e("5").to.be.above(3), "Expected 5 to be above 3"],
    ["negated above on text passes", (e) => e("5").to.not.be.above(3), "passed"],
    ["below", (e) => e(9).to.be.below(3), "Expected 9 to be below 3"],
    ["negated below", (e) => e(1).not.below(3), "Expected 1 not to be below 3"],
    ["equal", (e) => e(1).to.equal("1"), 'Expected 1 to equal "1"'],
    ["equal undefined", (e) => e(undefined).to.equal(null), "Expected undefined to equal null"],
    ["negated equal", (e) => e(1).not.to.equal(1), "Expected not to equal 1"],
    ["double negation cancels", (e) => e(1).not.not.equal(1), "passed"],
    ["eql", (e) => e({ a: 1, b: 2 }).to.eql({ b: 2, a: 1 }), 'Expected deep equal: {"a":1,"b":2} vs {"b":2,"a":1}'],
    ["negated eql", (e) => e([1]).to.not.eql([1]), "Expected deep equal to fail: [1] vs [1]"],
    ["a", (e) => e(null).to.be.a("string"), "Expected type string, got object"],
    ["a list is an object", (e) => e([]).to.be.an.a("object"), "passed"],
    ["negated a", (e) => e("x").not.a("string"), "Expected type not to be string"],
    ["ok", (e) => e(0).to.be.ok(), "Expected 0 to be truthy"],
    ["negated ok", (e) => e("x").not.ok(), 'Expected "x" to be falsy'],
    ["ok on NaN", (e) => e(NaN).ok(), "Expected null to be truthy"],
    ["status", (e) => e(404).to.have.status(200), "Expected status 200, got 404"],
    ["negated status", (e) => e(200).not.status(200), "Expected status not to be 200"],
    ["negation resets after an assertion", (e) => e(5).not.above(10).and.above(10), "Expected 5 to be above 10"],
    ["a trailing unknown word checks nothing", (e) => e(false).to.be.true, "passed"],
  ])("%s", (_name, write, expected) => {
    expect(check(write)).toBe(expected);
  });

  it.each<[string, (e: (v: unknown) => any) => unknown]>([
    ["calling an unknown word", (e) => e(1).to.be.empty()],
    ["calling the chain word an", (e) => e(1).an("number")],
  ])("%s fails with the engine's not-a-function error", (_name, write) => {
    expect(check(write)).toMatch(/is not a function/);
  });
});
