// Variable values changed by scripts go back to the row they came from; new names become globals.
import type { CollectionNode, KeyValuePair, Workspace } from "@/features/workspace";
import type { VariableScopeMap } from "./scopes";
import type { VariableMap } from "./substitute";

type VariableOwner = Pick<Workspace, "globalVariables" | "environments" | "collections">;

const setRowValue = (rows: readonly KeyValuePair[] | undefined, rowId: string, value: string) =>
  (rows ?? []).map((row) => (row.id === rowId ? { ...row, value } : row));

function updateFolderRow(nodes: readonly CollectionNode[], folderId: string, rowId: string, value: string): CollectionNode[] {
  return nodes.map((node) => {
    if (node.id === folderId) return { ...node, variables: setRowValue(node.variables, rowId, value) };
    if (node.type === "folder") return { ...node, children: updateFolderRow(node.children ?? [], folderId, rowId, value) };
    return node;
  });
}

/** Sets the value of the row a scope entry names: a global, an environment's or a folder's row. */
export function updateVariableRow<T extends VariableOwner>(owner: T, folderId: string, rowId: string, value: string): T {
  if (folderId === "global") return { ...owner, globalVariables: setRowValue(owner.globalVariables, rowId, value) };
  if (owner.environments.some((env) => env.id === folderId))
    return {
      ...owner,
      environments: owner.environments.map((env) =>
        env.id === folderId ? { ...env, variables: setRowValue(env.variables, rowId, value) } : env,
      ),
    };
  return { ...owner, collections: updateFolderRow(owner.collections, folderId, rowId, value) };
}

export function addGlobalVariable(
  globals: readonly KeyValuePair[],
  name: string,
  value: string,
  makeId: () => string = () => crypto.randomUUID(),
): KeyValuePair[] {
  const key = name.trim();
  if (key === "") return [...globals];
  const index = globals.findIndex((row) => row.key.trim().toLowerCase() === key.toLowerCase());
  if (index < 0) return [...globals, { id: makeId(), key, value: value ?? "", enabled: true }];
  const existing = globals[index];
  const nextValue = existing.value !== "" ? existing.value : value;
  if (existing.enabled && nextValue === existing.value) return [...globals];
  return globals.map((row, i) => (i === index ? { ...row, enabled: true, value: nextValue } : row));
}

/** Writes a run's final variables back against the scope map the run started from. */
export function writeBackVariables<T extends VariableOwner>(
  owner: T,
  scopes: VariableScopeMap,
  finalValues: VariableMap,
  makeId?: () => string,
): T {
  let result = owner;
  for (const [name, value] of Object.entries(finalValues)) {
    const entry = Object.prototype.hasOwnProperty.call(scopes, name) ? scopes[name] : undefined;
    if (entry) {
      if (entry.value !== value) result = updateVariableRow(result, entry.folderId, entry.id, value);
    } else {
      result = { ...result, globalVariables: addGlobalVariable(result.globalVariables, name, value, makeId) };
    }
  }
  return result;
}
