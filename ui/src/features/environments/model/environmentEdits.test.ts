import { describe, expect, it } from "vitest";
import { row } from "@/features/variables/testing";
import type { Environment } from "@/features/workspace";
import { activationFor, addEnvironment, deleteEnvironment, editEnvironment, environmentCount, openDraft } from "./environmentEdits";

const env = (id: string, name = id): Environment => ({ id, name, variables: [row("k", `v-${id}`)] });

describe("the environments working copy", () => {
  it("is a deep copy: editing it leaves the workspace's list as it was", () => {
    const held = [env("a"), env("b")];
    const draft = openDraft(held);
    expect(draft.selectedId).toBe("a");
    draft.environments[0].variables[0].value = "changed";
    draft.environments[1].name = "renamed";
    expect(held).toEqual([env("a"), env("b")]);
    expect(openDraft([]).selectedId).toBeNull();
  });

  it.each<[string, string, string[] | null]>([
    ["adds the trimmed name at the end and selects it", "  Staging ", ["a", "Staging"]],
    ["adds nothing for a blank name", "   ", null],
  ])("%s", (_, text, names) => {
    const next = addEnvironment(openDraft([env("a")]), text, () => "new");
    if (names === null) expect(next).toBeNull();
    else expect(next).toMatchObject({ selectedId: "new", environments: names.map((name) => ({ name })) });
    expect(next?.environments.at(-1)?.variables ?? []).toEqual([]);
  });

  it.each<[string, string | null, string, string | null]>([
    ["the selected one: the first remaining is selected", "b", "b", "a"],
    ["the first selected one: the next becomes first", "a", "a", "b"],
    ["another one: the selection stays", "a", "c", "a"],
  ])("deleting %s", (_, selected, deleted, expected) => {
    const next = deleteEnvironment({ ...openDraft([env("a"), env("b"), env("c")]), selectedId: selected }, deleted);
    expect(next.environments.map((e) => e.id)).not.toContain(deleted);
    expect(next.selectedId).toBe(expected);
  });

  it("deleting the last leaves nothing selected", () => {
    expect(deleteEnvironment(openDraft([env("a")]), "a")).toEqual({ environments: [], selectedId: null });
  });

  it("renames (an empty name too) and replaces variables of that environment only; same names stay apart by id", () => {
    let draft = openDraft([env("a", "Same"), env("b", "Same")]);
    draft = editEnvironment(draft, "b", { name: "" });
    draft = editEnvironment(draft, "a", { variables: [row("x", "1")] });
    expect(draft.environments).toEqual([{ id: "a", name: "Same", variables: [row("x", "1")] }, { ...env("b"), name: "" }]);
  });

  it.each<[string, string | null, string | null]>([
    ["a", null, "a"],
    ["a", "b", "a"],
    ["a", "a", null],
  ])("the dot of %s with %s active activates %s", (id, active, expected) => {
    expect(activationFor(id, active)).toBe(expected);
  });

  it.each([[0, "0 environments"], [1, "1 environment"], [2, "2 environments"]])("counts %i as %s", (n, text) => {
    expect(environmentCount(n)).toBe(text);
  });
});
