// The one door to the cloud service's JSON API.
import type { UserStore } from "../model/storedUser";

export const UNAUTHORIZED_EVENT = "auth:unauthorized";

export interface ApiRequestInit {
  method?: string;
  headers?: Record<string, string>;
  body?: string;
}

export interface ApiClientDeps {
  baseUrl: () => Promise<string>;
  store: UserStore;
  fetch: typeof fetch;
  /** Told after a 401 removed the stored user. */
  onUnauthorized: () => void;
}

export type ApiRequest = <T = unknown>(path: string, init?: ApiRequestInit) => Promise<T>;

export function createApiRequest(deps: ApiClientDeps): ApiRequest {
  return async <T>(path: string, init: ApiRequestInit = {}): Promise<T> => {
    const headers: Record<string, string> = { "Content-Type": "application/json", ...init.headers };
    const token = deps.store.currentToken();
    if (token !== "") headers.Authorization = `Bearer ${token}`;
    const base = await deps.baseUrl();
    const response = await deps.fetch(base + path, { method: init.method, headers, body: init.body });
    if (!response.ok) {
      if (response.status === 401) {
        await deps.store.remove().catch((error) => console.error("Failed to remove the stored user:", error));
        deps.onUnauthorized();
      }
      const text = await response.text().catch(() => "");
      throw new Error(text !== "" ? text : `HTTP error! status: ${response.status}`);
    }
    const text = await response.text();
    if (text === "") return {} as T;
    try {
      return JSON.parse(text) as T;
    } catch {
      return text as T;
    }
  };
}
