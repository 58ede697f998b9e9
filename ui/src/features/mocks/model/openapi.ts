// A mock server from an OpenAPI 3 or Swagger 2 document: one route per operation, one response
// per answer, bodies from the examples or generated from the schemas.
import { serverUrlOf } from "@/features/import";
import { isObject, own, type JsonObject } from "./ownJson";
import { newHeader, newResponse, newRoute, newServer, type MockMethod, type MockResponse, type MockRoute, type MockServer } from "./records";
import { resolveObject, schemaTemplate } from "./schemaTemplate";

const OPERATIONS = ["get", "post", "put", "patch", "delete", "head", "options"] as const;

function basePathOf(document: JsonObject): string {
  let path = "";
  const servers = document.servers;
  const url = Array.isArray(servers) ? serverUrlOf(servers[0]) : undefined;
  if (typeof url === "string") {
    try {
      path = new URL(url, "http://placeholder.invalid").pathname;
    } catch {
      path = "";
    }
  } else if (typeof document.basePath === "string") {
    path = document.basePath;
  }
  return path === "/" ? "" : path;
}

function exampleOf(content: unknown, response: JsonObject): unknown {
  const example = own(content, "example");
  if (example !== undefined) return example;
  const examples = own(content, "examples");
  if (isObject(examples)) {
    const first = Object.values(examples)[0];
    const value = own(first, "value");
    if (value !== undefined) return value;
  }
  return own(response.examples, "application/json");
}

function bodyOf(document: JsonObject, response: JsonObject): string {
  const contents = isObject(response.content) ? response.content : {};
  const content = own(contents, "application/json") ?? Object.values(contents)[0];
  const example = exampleOf(content, response);
  if (example !== undefined) return JSON.stringify(example, null, 2);
  const schema = own(content, "schema") ?? response.schema;
  return schema === undefined ? "" : schemaTemplate(document, schema);
}

function statusOf(code: string): number {
  if (code === "default") return 500;
  const digits = /^\d+/.exec(code);
  return digits ? Number(digits[0]) : 200;
}

function responsesOf(document: JsonObject, operation: JsonObject): MockResponse[] {
  const answers = isObject(operation.responses) ? operation.responses : {};
  const codes = Object.keys(answers).filter((code) => !(code === "default" && Object.prototype.hasOwnProperty.call(answers, "200")));
  const responses = codes.map((code) => {
    const resolved = resolveObject(document, answers[code]);
    const response = isObject(resolved) ? resolved : {};
    const status = statusOf(code);
    const body = bodyOf(document, response);
    const description = typeof response.description === "string" ? response.description : "";
    return newResponse({
      name: `${status} ${description}`.trim(),
      status,
      body,
      headers: body === "" ? [] : [newHeader("Content-Type", "application/json")],
    });
  });
  responses.sort((a, b) => a.status - b.status);
  if (responses.length === 0) responses.push(newResponse({ name: "OK" }));
  const preferred = responses.find((response) => response.status >= 200 && response.status <= 299) ?? responses[0]!;
  preferred.isDefault = true;
  return responses;
}

/** A whole "{name}" segment in the route's ":name" form; names inside a segment stay braced, as the route syntax reads them. */
const routePathOf = (path: string) => path.replace(/(?<=^|\/)\{([^{}/]+)\}(?=\/|$)/g, ":$1");

function routesOf(document: JsonObject, paths: JsonObject): MockRoute[] {
  const routes: MockRoute[] = [];
  for (const [path, item] of Object.entries(paths)) {
    for (const method of OPERATIONS) {
      const operation = own(item, method);
      if (!isObject(operation)) continue;
      const description = typeof operation.summary === "string" ? operation.summary : typeof operation.operationId === "string" ? operation.operationId : "";
      routes.push(
        newRoute({
          method: method.toUpperCase() as MockMethod,
          path: routePathOf(path),
          description,
          responses: responsesOf(document, operation),
        }),
      );
    }
  }
  return routes;
}

export function serverFromOpenApi(document: JsonObject, port: number): MockServer {
  if (!isObject(document.paths)) throw new Error("Not an OpenAPI/Swagger document");
  const title = own(document.info, "title");
  return newServer({
    name: typeof title === "string" && title !== "" ? title : "Imported API",
    port,
    basePath: basePathOf(document),
    routes: routesOf(document, document.paths),
  });
}
