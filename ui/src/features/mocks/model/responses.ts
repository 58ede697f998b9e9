// Edits of a route's responses that keep one default among them.
import { copyRoute } from "./copies";
import { newResponse, newId, type MockResponse, type MockRoute } from "./records";

export function addResponse(route: MockRoute): { route: MockRoute; selected: string } {
  const response = newResponse({ name: `Response ${route.responses.length + 1}`, isDefault: route.responses.length === 0 });
  return { route: { ...route, responses: [...route.responses, response] }, selected: response.id };
}

export function duplicateResponse(route: MockRoute, responseId: string): { route: MockRoute; selected: string } | null {
  const original = route.responses.find((response) => response.id === responseId);
  if (!original) return null;
  const copy: MockResponse = {
    ...structuredClone(original),
    id: newId(),
    name: `${original.name || String(original.status)} copy`,
    isDefault: false,
  };
  copy.rules = copy.rules.map((rule) => ({ ...rule, id: newId() }));
  return { route: { ...route, responses: [...route.responses, copy] }, selected: copy.id };
}

/** Removes the response; when none of the rest is the default, the first becomes it. */
export function deleteResponse(route: MockRoute, responseId: string): { route: MockRoute; selected: string | null } {
  const rest = route.responses.filter((response) => response.id !== responseId);
  const responses = rest.length > 0 && !rest.some((response) => response.isDefault) ? rest.map((response, index) => (index === 0 ? { ...response, isDefault: true } : response)) : rest;
  return { route: { ...route, responses }, selected: responses[0]?.id ?? null };
}

export function setDefaultResponse(route: MockRoute, responseId: string): MockRoute {
  return { ...route, responses: route.responses.map((response) => ({ ...response, isDefault: response.id === responseId })) };
}

export function duplicateRoute(routes: readonly MockRoute[], routeId: string): { routes: MockRoute[]; selected: string } | null {
  const original = routes.find((route) => route.id === routeId);
  if (!original) return null;
  const copy = copyRoute(original);
  return { routes: [...routes, copy], selected: copy.id };
}
