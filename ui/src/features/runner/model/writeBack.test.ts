import { describe, expect, it } from "vitest";
import { row, workspace, request } from "@/features/variables/testing";
import type { FolderNode } from "@/features/workspace";
import { applyStep, secretValuesFor } from "./writeBack";
import { thrownStepResult } from "./stepResult";

const folder: FolderNode = {
  id: "f",
  type: "folder",
  name: "F",
  isOpen: false,
  variables: [row("fv", "folder")],
  children: [{ id: "r", type: "request", name: "R", request: request() }],
};
const base = workspace({
  collections: [folder],
  globalVariables: [row("g", "global")],
  environments: [{ id: "env", name: "E", variables: [{ ...row("e", "env"), secret: true }] }],
});
const item = { id: "r", name: "R", path: "", request: request() };

describe("a step written back", () => {
  it("updates each name in the scope that owns it and makes new names global", () => {
    const step = { ...thrownStepResult(item, ""), changes: { g: "g2", e: "e2", fv: "f2", fresh: "n" } };
    const result = applyStep(base, "env", step, () => "new-row");
    expect(result.globalVariables).toEqual([row("g", "g2"), { id: "new-row", key: "fresh", value: "n", enabled: true }]);
    expect(result.environments[0].variables[0].value).toBe("e2");
    expect((result.collections[0] as FolderNode).variables![0].value).toBe("f2");
  });

  it("merges the step's cookies against its URL", () => {
    const step = { ...thrownStepResult(item, ""), url: "http://127.0.0.1/x", setCookies: [{ url: "http://127.0.0.1/x", value: "a=1" }] };
    expect(applyStep(base, null, step, () => "c").cookieJar).toMatchObject([{ name: "a", value: "1", domain: "127.0.0.1" }]);
  });

  it("finds the secret values in scope of the node", () => {
    expect(secretValuesFor(base, "env", "r")).toEqual(["env"]);
    expect(secretValuesFor(base, null, "r")).toEqual([]);
  });
});
