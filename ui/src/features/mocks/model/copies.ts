// Copies that get new ids, so a duplicate or a second import never shares an id with the original.
import { newId, type MockRoute, type MockServer } from "./records";

/** New ids for the route, its responses and their rules; header records keep theirs. */
export function copyRoute(route: MockRoute): MockRoute {
  const copy = structuredClone(route);
  copy.id = newId();
  for (const response of copy.responses) {
    response.id = newId();
    for (const rule of response.rules) rule.id = newId();
  }
  return copy;
}

export function copyServer(server: MockServer): MockServer {
  const copy = structuredClone(server);
  copy.id = newId();
  copy.routes = copy.routes.map(copyRoute);
  return copy;
}
