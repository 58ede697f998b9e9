// An OpenAPI 3.0 or Swagger 2.0 description in JSON mapped to one folder of the tree.
import type { CollectionNode, FolderNode, KeyValuePair, RequestNode } from "@/features/workspace";
import { asText, ImportError, isObject, member, readJsonDocument, type JsonObject } from "./document";
import { importedFolder, importedRequestNode, platformId, row, type MakeId } from "./rows";
import { serverUrlOf } from "./serverUrl";

export const OPENAPI_FAILED = "Could not parse OpenAPI/Swagger spec. Make sure it is a valid JSON file.";

const OPERATIONS = new Set(["GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"]);
const MAX_EXAMPLE_DEPTH = 3;

/** A local reference followed from the document's root; anything else, or a missing step, is nothing. */
export function resolveRef(doc: unknown, ref: unknown): unknown {
  if (typeof ref !== "string" || !ref.startsWith("#/")) return undefined;
  let at: unknown = doc;
  for (const segment of ref.slice(2).split("/")) {
    at = Array.isArray(at) && /^\d+$/.test(segment) ? at[Number(segment)] : member(at, segment);
    if (at === undefined) return undefined;
  }
  return at;
}

/** A sample value of a schema; below the third level every value is an empty object. */
export function exampleOf(doc: unknown, schema: unknown, depth: number, now: () => Date): unknown {
  const empty = () => Object.create(null) as JsonObject;
  if (depth > MAX_EXAMPLE_DEPTH || !isObject(schema)) return empty();
  const ref = member(schema, "$ref");
  if (ref !== undefined) return exampleOf(doc, resolveRef(doc, ref), depth + 1, now);
  const type = member(schema, "type");
  const properties = member(schema, "properties");
  if (type === "object" || properties !== undefined) {
    const example = empty();
    if (isObject(properties)) for (const name of Object.keys(properties)) example[name] = exampleOf(doc, properties[name], depth + 1, now);
    return example;
  }
  if (type === "array") return [exampleOf(doc, member(schema, "items"), depth + 1, now)];
  if (type === "string") {
    if (member(schema, "format") === "date-time") return now().toISOString();
    const choices = member(schema, "enum");
    if (Array.isArray(choices) && choices.length > 0) return choices[0];
    return member(schema, "example") ?? "string";
  }
  if (type === "integer" || type === "number") return member(schema, "example") ?? 0;
  if (type === "boolean") return true;
  return empty();
}

function baseUrlOf(doc: JsonObject): string | undefined {
  if (member(doc, "openapi") !== undefined) {
    const servers = member(doc, "servers");
    if (servers !== undefined && !Array.isArray(servers)) throw new ImportError('"servers" of the document is not a list.');
    if (servers && servers.length > 0) return serverUrlOf(servers[0]) ?? "";
  }
  if (member(doc, "swagger") !== undefined && member(doc, "host") !== undefined) return `https://${asText(member(doc, "host"))}${asText(member(doc, "basePath"))}`;
  return undefined;
}

const isFilled = (value: unknown) => value !== undefined && value !== null && value !== 0 && value !== false && value !== "";

interface OperationFields {
  params: KeyValuePair[];
  headers: KeyValuePair[];
  body?: unknown;
}

function operationFields(doc: JsonObject, operation: JsonObject, where: string, makeId: MakeId): OperationFields {
  const fields: OperationFields = { params: [], headers: [] };
  const parameters = member(operation, "parameters");
  let bodySchema: unknown;
  for (const written of Array.isArray(parameters) ? parameters : []) {
    const ref = member(written, "$ref");
    const parameter = ref === undefined ? written : resolveRef(doc, ref);
    if (!isObject(parameter)) {
      throw new ImportError(ref === undefined ? `A parameter of ${where} is not an object.` : `A parameter of ${where} refers to ${asText(ref)}, which the document does not hold.`);
    }
    const place = member(parameter, "in");
    const example = [member(parameter, "default"), member(parameter, "example")].find(isFilled);
    const made = () => row(makeId, asText(member(parameter, "name")), asText(example));
    if (place === "query") fields.params.push(made());
    else if (place === "header") fields.headers.push(made());
    else if (place === "body" && bodySchema === undefined) bodySchema = member(parameter, "schema");
  }
  const requestBody = member(operation, "requestBody");
  fields.body = requestBody !== undefined ? member(member(member(requestBody, "content"), "application/json"), "schema") : bodySchema;
  return fields;
}

function requestNodeOf(doc: JsonObject, path: string, method: string, operation: JsonObject, baseUrl: string | undefined, makeId: MakeId, now: () => Date): RequestNode {
  const name = asText(member(operation, "summary")) || asText(member(operation, "operationId")) || `${method} ${path}`;
  const { params, headers, body } = operationFields(doc, operation, `${method} ${path}`, makeId);
  const withBody = body !== undefined && body !== null;
  return importedRequestNode(makeId, {
    name,
    method,
    url: baseUrl !== undefined ? `{{baseUrl}}${path}` : path,
    params,
    headers: withBody ? [...headers, row(makeId, "Content-Type", "application/json")] : headers,
    bodyType: withBody ? "json" : "none",
    bodyContent: withBody ? JSON.stringify(exampleOf(doc, body, 0, now), null, 2) : "",
    bodyParams: [],
  });
}

/** The whole parsed description as one open folder; throws an `ImportError` naming what is wrong. */
export function mapOpenApiDocument(doc: unknown, makeId: MakeId = platformId, now: () => Date = () => new Date()): FolderNode {
  if (!isObject(doc)) throw new ImportError("The document is not an object.");
  const paths = member(doc, "paths");
  if (!isObject(paths)) throw new ImportError(paths === undefined ? 'The document has no "paths".' : '"paths" of the document is not an object.');
  const baseUrl = baseUrlOf(doc);

  const tagFolders = new Map<string, FolderNode>();
  const untagged: CollectionNode[] = [];
  for (const path of Object.keys(paths)) {
    const pathItem = paths[path];
    if (!isObject(pathItem)) continue;
    for (const key of Object.keys(pathItem)) {
      const method = key.toUpperCase();
      const operation = pathItem[key];
      if (!OPERATIONS.has(method) || !isObject(operation)) continue;
      const node = requestNodeOf(doc, path, method, operation, baseUrl, makeId, now);
      const tags = member(operation, "tags");
      if (Array.isArray(tags) && tags.length > 0) {
        const tag = asText(tags[0]);
        let tagFolder = tagFolders.get(tag);
        if (!tagFolder) {
          tagFolder = importedFolder(makeId, tag, false, [], []);
          tagFolders.set(tag, tagFolder);
        }
        tagFolder.children.push(node);
      } else untagged.push(node);
    }
  }
  const folders = [...tagFolders.values()].sort((a, b) => a.name.localeCompare(b.name));
  const name = asText(member(member(doc, "info"), "title")) || "Imported Collection";
  return importedFolder(makeId, name, true, baseUrl !== undefined ? [row(makeId, "baseUrl", baseUrl)] : [], [...folders, ...untagged]);
}

/** The description as one folder, or null when it cannot be mapped. */
export function importOpenApi(text: string, makeId: MakeId = platformId, now: () => Date = () => new Date()): FolderNode | null {
  try {
    return mapOpenApiDocument(readJsonDocument(text), makeId, now);
  } catch (error) {
    console.error("Swagger Parse Error", error);
    return null;
  }
}
