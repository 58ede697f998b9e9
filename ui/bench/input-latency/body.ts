// A JSON body of about 1 MB with references, and the place in it where typing goes.
import type { VariableScopeMap } from "@/features/variables";

export const EDIT_MARK = "TYPE_HERE";

export function largeJsonBody(bytes = 1_000_000): string {
  const items: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const item = `  {"id": ${i}, "name": "item ${i}", "owner": "{{userId}}", "token": "{{apiToken}}", "tags": ["a", "b", "c"], "price": ${(i * 1.37).toFixed(2)}, "active": ${i % 2 === 0}, "note": null}`;
    items.push(item);
    size += item.length + 2;
  }
  items[Math.floor(items.length / 2)] = `  {"id": -1, "name": "${EDIT_MARK}"}`;
  return `[\n${items.join(",\n")}\n]`;
}

export const VARIABLES: VariableScopeMap = {
  userId: { value: "42", secret: false, source: "global", folderId: "global", id: "g1" },
  apiToken: { value: "tok_live_4f9a", secret: true, source: "environment", folderId: "env-1", id: "e1" },
  baseUrl: { value: "https://api.example.test", secret: false, source: "global", folderId: "global", id: "g2" },
};
