// The `pm` object scripts see: one variable store under four names, the request, the response and tests.
import type { KeyValuePair } from "@/features/workspace";
import type { VariableMap } from "@/features/variables";
import { expectChain } from "./expect";
import { namingMissingMembers } from "./missingMembers";
import { errorText, type ScriptRequest, type ScriptResponse, type TestResult } from "./protocol";

export type VariableStore = Map<string, string>;

function variableScope(store: VariableStore) {
  return {
    get: (name: unknown) => store.get(String(name)),
    set: (name: unknown, value: unknown) => void store.set(String(name), String(value)),
    has: (name: unknown) => store.has(String(name)),
    unset: (name: unknown) => void store.delete(String(name)),
  };
}

function variableScopes(store: VariableStore) {
  const scope = variableScope(store);
  return { variables: scope, environment: scope, collectionVariables: scope, globals: scope };
}

export const storeFrom = (variables: VariableMap): VariableStore => new Map(Object.entries(variables ?? {}));
export function mapFrom(store: VariableStore): VariableMap {
  const map: VariableMap = {};
  for (const [name, value] of store) Object.defineProperty(map, name, { value, enumerable: true, writable: true, configurable: true });
  return map;
}

const sameName = (a: unknown, b: unknown) => String(a).toLowerCase() === String(b).toLowerCase();
const firstRowValue = (rows: readonly KeyValuePair[], name: unknown) => rows.find((row) => sameName(row.key, name))?.value;

/** The editable copy a pre-request script works on. */
export interface RequestDraft {
  url: string;
  headers: KeyValuePair[];
  bodyContent: string;
}

export function preRequestPm(request: ScriptRequest, draft: RequestDraft, store: VariableStore) {
  const headers = {
    get: (name: unknown) => firstRowValue(draft.headers, name),
    add: (header: { key: string; value: string }) =>
      void draft.headers.push({ id: crypto.randomUUID(), key: header?.key, value: header?.value, enabled: true, type: "text" }),
    upsert: (header: { key: string; value: string }) => {
      const row = draft.headers.find((r) => sameName(r.key, header?.key));
      if (row) row.value = header?.value;
      else headers.add(header);
    },
    remove: (name: unknown) => void (draft.headers = draft.headers.filter((row) => !sameName(row.key, name))),
  };
  return namingMissingMembers({
    ...variableScopes(store),
    request: {
      get url() {
        return draft.url;
      },
      set url(value: unknown) {
        draft.url = String(value);
      },
      get method() {
        return request.method;
      },
      headers,
      body: {
        get raw() {
          return draft.bodyContent;
        },
        set raw(value: unknown) {
          draft.bodyContent = String(value);
        },
      },
    },
    expect: expectChain,
  });
}

function parseJsonOrNull(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export function postResponsePm(request: ScriptRequest, response: ScriptResponse, store: VariableStore, tests: TestResult[]) {
  const rawBody = typeof response.rawBody === "string" ? response.rawBody : (response.body ?? "");
  const responseHeaders = Object.entries(response.headers ?? {});
  return namingMissingMembers({
    ...variableScopes(store),
    request: {
      url: request.url,
      method: request.method,
      headers: { get: (name: unknown) => firstRowValue(request.headers ?? [], name) },
    },
    response: {
      status: response.status,
      code: response.status,
      statusText: response.statusText,
      responseTime: response.time,
      // A large body comes without its parsed `data`; it is parsed here, in the script's worker.
      json: () => (response.isJson && "data" in response ? response.data : parseJsonOrNull(rawBody)),
      text: () => rawBody,
      headers: { get: (name: unknown) => responseHeaders.find(([key]) => sameName(key, name))?.[1] },
      to: {
        have: {
          status: (code: unknown) => {
            if (response.status !== code) throw new Error(`Expected status ${String(code)}, got ${response.status}`);
          },
        },
      },
    },
    test: (name: unknown, fn: () => unknown) => {
      try {
        fn();
        tests.push({ name: String(name), passed: true });
      } catch (error) {
        tests.push({ name: String(name), passed: false, error: errorText(error) });
      }
    },
    expect: expectChain,
  });
}
