// Small builders for the request road's tests.
import { newRequestTemplate } from "../workspace/defaults";
import type { HttpRequest, KeyValuePair, Workspace } from "../workspace/records";

export const row = (key: string, value: string, enabled = true, id = `row-${key}`): KeyValuePair => ({ id, key, value, enabled });

export function request(overrides: Partial<HttpRequest> = {}): HttpRequest {
  return { ...newRequestTemplate(), url: "https://api.test/items", headers: [], ...overrides };
}

export function workspace(overrides: Partial<Workspace> = {}): Workspace {
  return {
    id: "ws-1",
    name: "W",
    description: "",
    collections: [],
    history: [],
    cookieJar: [],
    environments: [],
    globalVariables: [],
    members: [],
    lastModified: 0,
    membershipStatus: "owner",
    ...overrides,
  };
}
