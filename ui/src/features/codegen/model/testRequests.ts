// Small request records for the generator tests.
import { newRequestTemplate, type HttpRequest, type KeyValuePair } from "@/features/workspace";

export const row = (key: string, value: string, extra: Partial<KeyValuePair> & { file?: { name: string } } = {}): KeyValuePair => ({
  id: `${key}-${value}`,
  key,
  value,
  enabled: true,
  ...extra,
});

/** A bare request: no headers, no auth, no body, no timeout, redirects followed without a limit. */
export function request(overrides: Partial<HttpRequest> = {}): HttpRequest {
  return {
    ...newRequestTemplate(),
    url: "http://127.0.0.1:8080/todos",
    headers: [],
    bodyType: "none",
    bodyContent: "",
    timeout: 0,
    ...overrides,
  };
}
