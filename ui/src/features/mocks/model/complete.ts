// Completing a stored or imported server record: missing fields take the values of a new record.
import { objectListField, isObject, type JsonObject } from "./ownJson";
import { newResponse, newRoute, newServer, type MockKeyValue, type MockResponse, type MockRoute, type MockRule, type MockServer } from "./records";

/** The stored fields laid over the defaults; a field that is absent (undefined) keeps its default. */
function overDefaults<T extends object>(defaults: T, stored: JsonObject): T {
  const result: Record<string, unknown> = { ...(defaults as Record<string, unknown>) };
  for (const [key, value] of Object.entries(stored)) if (value !== undefined) result[key] = value;
  return result as T;
}

function completeResponse(stored: JsonObject): MockResponse {
  const response = overDefaults(newResponse(), stored);
  response.rules = objectListField(stored, "rules") as unknown as MockRule[];
  response.headers = objectListField(stored, "headers") as unknown as MockKeyValue[];
  return response;
}

function completeRoute(stored: JsonObject): MockRoute {
  const route = overDefaults(newRoute(), stored);
  // The stored responses exactly: a route saved without any gets none, not a default one.
  route.responses = objectListField(stored, "responses").map(completeResponse);
  return route;
}

/** Throws an Error with the reason when a list field is not a list or holds a non-record. */
export function completeServer(stored: unknown): MockServer {
  if (!isObject(stored)) throw new Error("Invalid file: the server is not an object");
  const server = overDefaults(newServer(), stored);
  server.chaos = { ...newServer().chaos, ...(isObject(stored.chaos) ? stored.chaos : {}) };
  server.headers = objectListField(stored, "headers") as unknown as MockKeyValue[];
  server.routes = objectListField(stored, "routes").map(completeRoute);
  return server;
}
