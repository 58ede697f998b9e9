import { describe, expect, it } from "vitest";
import type { FolderNode } from "@/features/workspace";
import { row, workspace } from "../testing";
import { buildScopeMap } from "./scopes";
import { addGlobalVariable, writeBackVariables } from "./writeBack";

const folder: FolderNode = {
  id: "f-outer",
  type: "folder",
  name: "Outer",
  isOpen: true,
  children: [{ id: "f-inner", type: "folder", name: "Inner", isOpen: true, children: [], variables: [row("deep", "d0")] }],
};
const ws = workspace({
  globalVariables: [row("g", "g0"), row("off", "old", false)],
  environments: [{ id: "env", name: "Dev", variables: [row("token", "t0")] }],
  collections: [folder],
});

describe("write-back of script variables", () => {
  const scopes = buildScopeMap(ws, "env", "f-inner");

  it("updates the owning row, leaves unchanged and removed names, adds new names as globals", () => {
    const result = writeBackVariables(ws, scopes, { g: "g1", token: "t0", deep: "d1", fresh: "n" }, () => "new-id");
    expect(result.globalVariables).toEqual([row("g", "g1"), row("off", "old", false), { id: "new-id", key: "fresh", value: "n", enabled: true }]);
    expect(result.environments[0].variables).toEqual([row("token", "t0")]);
    const inner = (result.collections[0] as FolderNode).children[0] as FolderNode;
    expect(inner.variables).toEqual([row("deep", "d1")]);
    expect(ws.globalVariables[0].value).toBe("g0");
  });

  it("a name the scripts removed stays in its scope", () => {
    const result = writeBackVariables(ws, scopes, { g: "g0", deep: "d0" });
    expect(result.environments[0].variables).toEqual([row("token", "t0")]);
  });
});

describe("adding a global", () => {
  it.each([
    ["a new trimmed name", [], "  name ", "v", [{ id: "id", key: "name", value: "v", enabled: true }]],
    ["an empty name adds nothing", [], "  ", "v", []],
    ["a disabled row with a value is re-enabled with its old value", [row("Off", "old", false)], "off", "new", [row("Off", "old", true)]],
    ["a row with an empty value takes the given value", [row("x", "", false)], "x", "v", [row("x", "v", true)]],
    ["an enabled row with a value stays", [row("x", "old")], "X", "v", [row("x", "old")]],
  ])("%s", (_name, globals, name, value, expected) => {
    expect(addGlobalVariable(globals, name, value, () => "id")).toEqual(expected);
  });
});
