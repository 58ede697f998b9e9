// Small builders for the request road's tests.
import { newRequestTemplate, newWorkspace, type HttpRequest, type KeyValuePair, type Workspace } from "@/features/workspace";

export const row = (key: string, value: string, enabled = true, id = `row-${key}`): KeyValuePair => ({ id, key, value, enabled });

export function request(overrides: Partial<HttpRequest> = {}): HttpRequest {
  return { ...newRequestTemplate(), url: "https://api.test/items", headers: [], ...overrides };
}

export function workspace(overrides: Partial<Workspace> = {}): Workspace {
  return { ...newWorkspace("W", "", { id: () => "ws-1", now: () => 0, random: () => 0 }), ...overrides };
}
