// Import of one chosen file: the program's own export, an OpenAPI/Swagger document or a Mockoon
// environment. Either a whole new server comes back or an Error with the message to show.
import { completeServer } from "./complete";
import { copyServer } from "./copies";
import { freePort } from "./freePort";
import { looksLikeMockoon, serverFromMockoon } from "./mockoon";
import { serverFromOpenApi } from "./openapi";
import { isObject, parseOwnJson } from "./ownJson";
import type { MockServer } from "./records";
import { EXPORT_KIND } from "./storeText";

export function importServer(text: string, existing: readonly MockServer[]): MockServer {
  let document: unknown;
  try {
    document = parseOwnJson(text);
  } catch {
    throw new Error("Invalid JSON. YAML specs: convert to JSON first.");
  }
  if (!isObject(document)) throw new Error("Unrecognized format (expected Quorvelin, OpenAPI or Mockoon)");
  // An own export keeps its port; the others take the lowest free one.
  if (document.kind === EXPORT_KIND && document.server !== undefined) return copyServer(completeServer(document.server));
  const port = freePort(existing);
  if (Boolean(document.openapi) || Boolean(document.swagger)) return serverFromOpenApi(document, port);
  if (looksLikeMockoon(document)) return serverFromMockoon(document, port);
  throw new Error("Unrecognized format (expected Quorvelin, OpenAPI or Mockoon)");
}
