import { describe, expect, it } from "vitest";
import { findTemplateReferences, markClasses, referenceAt } from "./templateReferences";
import { scopeMap } from "./scopeMapFixture";

const variables = scopeMap({ host: ["api.test"], token: ["s3cr3t", true], "a.b": ["dotted"], "x-y": ["dashed"], "(": ["paren"] });

/** Each mark as "text → classes". */
function marks(text: string) {
  return findTemplateReferences(text, variables).map((ref) => `${text.slice(ref.from, ref.to)} → ${markClasses(ref)}`);
}

describe("marks of {{name}} references", () => {
  it.each([
    ["known name", '{"url": "{{host}}"}', ["{{host}} → cm-template-var"]],
    ["unknown name", "{{nope}}", ["{{nope}} → cm-template-var-unknown"]],
    ["secret variable", "Bearer {{token}}", ["{{token}} → cm-template-var cm-template-var-secret"]],
    ["blanks around the name are trimmed", "{{  host }}", ["{{  host }} → cm-template-var"]],
    ["names are case-sensitive", "{{Host}}", ["{{Host}} → cm-template-var-unknown"]],
    ["a brace inside the name: no mark", "{{a{b}}", []],
    ["a closing brace inside: no mark", "{{a}b}}", []],
    ["three opening braces mark the inner reference", "{{{host}}}", ["{{host}} → cm-template-var"]],
    ["a single pair of braces is no reference", "{host}", []],
    ["no closing braces", "{{host", []],
    ["a reference does not run over a line end", "{{ho\nst}}", []],
    ["two references side by side", "{{host}}{{nope}}", ["{{host}} → cm-template-var", "{{nope}} → cm-template-var-unknown"]],
    ["dot in a name, matched literally", "{{a.b}} {{aXb}}", ["{{a.b}} → cm-template-var", "{{aXb}} → cm-template-var-unknown"]],
    ["dash in a name", "{{x-y}}", ["{{x-y}} → cm-template-var"]],
    ["parenthesis as a name", "{{(}}", ["{{(}} → cm-template-var"]],
    ["names inherited by every object are not variables", "{{constructor}} {{toString}}", ["{{constructor}} → cm-template-var-unknown", "{{toString}} → cm-template-var-unknown"]],
    ["empty braces name no variable", "{{}}", ["{{}} → cm-template-var-unknown"]],
  ])("%s", (_case, text, expected) => {
    expect(marks(text)).toEqual(expected);
  });

  it("gives each reference's place and trimmed name", () => {
    expect(findTemplateReferences("GET {{ host }}/x", variables)).toEqual([{ from: 4, to: 14, name: "host", status: "resolved", secret: false }]);
  });

  it("finds the reference under an offset, its braces included", () => {
    const text = "a {{host}} b";
    expect([1, 2, 6, 10, 11].map((offset) => referenceAt(text, offset, variables)?.name ?? null)).toEqual([null, "host", "host", "host", null]);
  });
});
