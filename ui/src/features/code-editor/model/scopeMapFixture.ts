// A variable map for the model's tests: name → [value, secret?], in the order given. A plain
// object, as callers may build one, so inherited names such as "constructor" are on its prototype.
import type { VariableScopeMap } from "@/features/variables";

export function scopeMap(entries: Record<string, [string, boolean?]>): VariableScopeMap {
  const map: VariableScopeMap = {};
  for (const [name, [value, secret]] of Object.entries(entries)) {
    map[name] = { value, secret: secret === true, source: "global", folderId: "global", id: `row-${name}` };
  }
  return map;
}
