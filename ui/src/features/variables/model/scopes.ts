// Where variable values come from: globals, then the active environment, then the folders on the
// path to the tab's source node, each later scope replacing a name of an earlier one.
import type { CollectionNode, KeyValuePair, Workspace } from "@/features/workspace";
import type { VariableMap } from "./substitute";

export type VariableSource = "global" | "environment" | "folder";

export interface ScopeEntry {
  value: string;
  /** "global", the environment's id or the folder node's id. */
  folderId: string;
  id: string;
  source: VariableSource;
  secret: boolean;
}

export type VariableScopeMap = Record<string, ScopeEntry>;

/** The nodes from the top level down to the node with the id (itself included), or null. */
export function pathToNode(nodes: readonly CollectionNode[], id: string): CollectionNode[] | null {
  for (const node of nodes) {
    if (node.id === id) return [node];
    if (node.type === "folder") {
      const below = pathToNode(node.children ?? [], id);
      if (below) return [node, ...below];
    }
  }
  return null;
}

function addRows(map: VariableScopeMap, rows: readonly KeyValuePair[] | undefined, source: VariableSource, folderId: string) {
  for (const row of rows ?? []) {
    if (!row.enabled || !row.key) continue;
    map[row.key] = { value: row.value ?? "", folderId, id: row.id, source, secret: row.secret === true };
  }
}

export function buildScopeMap(
  workspace: Pick<Workspace, "globalVariables" | "environments" | "collections">,
  activeEnvironmentId: string | null,
  sourceNodeId: string | null,
): VariableScopeMap {
  const map: VariableScopeMap = Object.create(null);
  addRows(map, workspace.globalVariables, "global", "global");
  const environment = workspace.environments.find((env) => env.id === activeEnvironmentId);
  if (environment) addRows(map, environment.variables, "environment", environment.id);
  const path = sourceNodeId === null ? null : pathToNode(workspace.collections, sourceNodeId);
  for (const node of path ?? []) addRows(map, node.variables, "folder", node.id);
  return map;
}

export function valueMap(scopes: VariableScopeMap): VariableMap {
  const values: VariableMap = {};
  for (const [name, entry] of Object.entries(scopes)) values[name] = entry.value;
  return values;
}
