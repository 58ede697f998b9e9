// A collection file of the v2.0 or v2.1 collection format mapped to one folder of the tree.
import type { Auth, BodyType, CollectionNode, FolderNode, HttpRequest, KeyValuePair } from "@/features/workspace";
import { asText, ImportError, isObject, member, readJsonDocument, type JsonObject } from "./document";
import { importedFolder, importedRequestNode, keyedRows, platformId, type MakeId } from "./rows";

/** The tree shows at most this many folder levels below an imported collection's own folder. */
export const MAX_FOLDER_LEVELS = 64;

export const POSTMAN_FAILED = "Could not parse Postman Collection. Make sure it is a valid v2.0 or v2.1 file.";

interface ScriptPiece {
  origin: string;
  code: string;
}

interface Inherited {
  auth: unknown;
  /** Who wrote `auth`, as a notice names it: the collection "C", the folder "F". */
  authOwner: string;
  pre: ScriptPiece[];
  post: ScriptPiece[];
}

/** What one mapping run shares: the id maker, and the notices about what came in changed. */
interface Mapping {
  makeId: MakeId;
  notices: Set<string>;
}

const quoted = (name: string) => `"${name}"`;

function listOf(owner: JsonObject, key: string, where: string): unknown[] | undefined {
  const value = member(owner, key);
  if (value === undefined || value === null) return undefined;
  if (!Array.isArray(value)) throw new ImportError(`"${key}" of ${where} is not a list.`);
  return value;
}

function variablesOf(owner: JsonObject, where: string, { makeId }: Mapping): KeyValuePair[] {
  return keyedRows(listOf(owner, "variable", where) ?? [], makeId);
}

/** The code of the enabled scripts of one level that listen to that event; blank ones dropped. */
function scriptCode(owner: JsonObject, listen: "prerequest" | "test"): string {
  const events = member(owner, "event");
  if (!Array.isArray(events)) return "";
  return events
    .filter((event) => member(event, "listen") === listen && member(event, "disabled") !== true)
    .map((event) => {
      const exec = member(member(event, "script"), "exec");
      return Array.isArray(exec) ? exec.map(asText).join("\n") : asText(exec);
    })
    .filter((code) => code.trim() !== "")
    .join("\n");
}

function withPieces(inherited: Inherited, owner: JsonObject, origin: string): Inherited {
  const pre = scriptCode(owner, "prerequest");
  const post = scriptCode(owner, "test");
  return {
    ...inherited,
    pre: pre ? [...inherited.pre, { origin, code: pre }] : inherited.pre,
    post: post ? [...inherited.post, { origin, code: post }] : inherited.post,
  };
}

const OWN_ORIGIN = "This request";

/** Scripts of the levels above run first, each in its own function scope; a request's own script alone stays as written. */
function joinedScript(pieces: ScriptPiece[]): string {
  if (pieces.length === 0) return "";
  if (pieces.length === 1 && pieces[0].origin === OWN_ORIGIN) return pieces[0].code;
  return pieces.map((piece) => `// ${piece.origin}\n;(function () {\n${piece.code}\n})()`).join("\n\n");
}

class UnreadableAuth extends Error {}

/** A text attribute: a value that is itself an object or a list is no text a field can hold. */
function attributeText(value: unknown): string {
  if (value !== null && typeof value === "object") throw new UnreadableAuth();
  return asText(value);
}

/**
 * An attribute, from the list of key and value entries stored under the type's name or, in the
 * older form of the format, from the object stored there; a missing list, object or entry is empty.
 */
function attribute(auth: JsonObject, type: string, name: string): string {
  const stored = member(auth, type);
  if (stored === undefined || stored === null) return "";
  if (Array.isArray(stored)) return attributeText(member(stored.find((entry) => member(entry, "key") === name), "value"));
  if (isObject(stored)) return attributeText(member(stored, name));
  throw new UnreadableAuth();
}

const EMPTY_AUTH: Auth = { type: "none", bearerToken: "", basicUsername: "", basicPassword: "" };

/** The authentication, or null when its attributes are written in a form that cannot be read. */
function mapAuth(auth: unknown): Auth | null {
  if (!isObject(auth)) return { ...EMPTY_AUTH };
  const type = member(auth, "type");
  try {
    switch (type) {
      case "bearer":
        return { ...EMPTY_AUTH, type, bearerToken: attribute(auth, type, "token") };
      case "basic":
        return { ...EMPTY_AUTH, type, basicUsername: attribute(auth, type, "username"), basicPassword: attribute(auth, type, "password") };
      case "apikey":
        return {
          ...EMPTY_AUTH,
          type,
          apiKeyKey: attribute(auth, type, "key"),
          apiKeyValue: attribute(auth, type, "value"),
          apiKeyIn: attribute(auth, type, "in") === "query" ? "query" : "header",
        };
      case "digest":
        return { ...EMPTY_AUTH, type, digestUsername: attribute(auth, type, "username"), digestPassword: attribute(auth, type, "password") };
      default:
        return { ...EMPTY_AUTH };
    }
  } catch (error) {
    if (error instanceof UnreadableAuth) return null;
    throw error;
  }
}

/** One request's authentication; one that cannot be read leaves that request without, and says so. */
function requestAuth(own: unknown, inherited: Inherited, requestName: string, { notices }: Mapping): Auth {
  const written = own ?? inherited.auth;
  const auth = mapAuth(written);
  if (auth) return auth;
  const type = asText(member(written, "type"));
  notices.add(
    own !== undefined
      ? `The "${type}" authentication of the request ${quoted(requestName)} could not be read; the request was imported without authentication.`
      : `The "${type}" authentication of ${inherited.authOwner} could not be read; its requests were imported without authentication.`,
  );
  return { ...EMPTY_AUTH };
}

function urlOf(url: unknown): string {
  if (typeof url === "string") return url;
  if (!isObject(url)) return "";
  const raw = member(url, "raw");
  if (raw !== undefined) return asText(raw);
  const host = member(url, "host");
  const path = member(url, "path");
  const protocol = asText(member(url, "protocol")) || "https";
  let text = `${protocol}://${Array.isArray(host) ? host.map(asText).join(".") : asText(host)}/${Array.isArray(path) ? path.map(asText).join("/") : asText(path)}`;
  const query = member(url, "query");
  if (Array.isArray(query) && query.length > 0) {
    const pairs = query
      .filter((entry) => asText(member(entry, "key")) !== "" && member(entry, "disabled") !== true)
      .map((entry) => `${encodeURIComponent(asText(member(entry, "key")))}=${encodeURIComponent(asText(member(entry, "value")))}`);
    text += `?${pairs.join("&")}`;
  }
  return text;
}

type BodyFields = Pick<HttpRequest, "bodyType" | "bodyContent" | "bodyParams" | "graphqlVariables">;

function bodyOf(body: unknown, { makeId }: Mapping): BodyFields {
  const none: BodyFields = { bodyType: "none", bodyContent: "", bodyParams: [] };
  if (!isObject(body)) return none;
  switch (member(body, "mode")) {
    case "raw": {
      const language = asText(member(member(member(body, "options"), "raw"), "language")).toLowerCase();
      const bodyType: BodyType = language === "json" ? "json" : language === "graphql" ? "graphql" : "raw";
      return { bodyType, bodyContent: asText(member(body, "raw")), bodyParams: [], ...(bodyType === "graphql" ? { graphqlVariables: "" } : {}) };
    }
    case "graphql": {
      const graphql = member(body, "graphql");
      return { bodyType: "graphql", bodyContent: asText(member(graphql, "query")), bodyParams: [], graphqlVariables: asText(member(graphql, "variables")) };
    }
    case "formdata":
      return { bodyType: "form-data", bodyContent: "", bodyParams: keyedRows(member(body, "formdata"), makeId, (entry) => (member(entry, "type") === "file" ? "file" : "text")) };
    case "urlencoded":
      return { bodyType: "x-www-form-urlencoded", bodyContent: "", bodyParams: keyedRows(member(body, "urlencoded"), makeId, () => "text") };
    default:
      return none;
  }
}

function requestNode(item: JsonObject, inherited: Inherited, mapping: Mapping): CollectionNode {
  const { makeId } = mapping;
  const own = member(item, "request");
  // The format allows a request written as its URL alone.
  const request: JsonObject = typeof own === "string" ? { url: own } : isObject(own) ? own : {};
  const method = asText(member(request, "method")).toUpperCase() || "GET";
  const rawUrl = member(request, "url");
  const url = urlOf(rawUrl);
  const scripts = withPieces(inherited, item, OWN_ORIGIN);
  const description = member(request, "description");
  const name = asText(member(item, "name")) || `${method} ${url}`;
  return importedRequestNode(makeId, {
    name,
    method,
    url,
    params: isObject(rawUrl) ? keyedRows(member(rawUrl, "query"), makeId) : [],
    headers: keyedRows(member(request, "header"), makeId),
    ...bodyOf(member(request, "body"), mapping),
    auth: requestAuth(member(request, "auth"), inherited, name, mapping),
    description: typeof description === "string" ? description : "",
    preRequestScript: joinedScript(scripts.pre),
    postRequestScript: joinedScript(scripts.post),
  });
}

function mapItems(items: unknown[], inherited: Inherited, level: number, mapping: Mapping): CollectionNode[] {
  return items.map((item) => {
    if (!isObject(item)) throw new ImportError("An entry of an \"item\" list is not an object.");
    const name = asText(member(item, "name"));
    const where = name ? `"${name}"` : "an unnamed item";
    const children = listOf(item, "item", where);
    if (children && children.length > 0) {
      if (level >= MAX_FOLDER_LEVELS) throw new ImportError(`The collection nests folders deeper than ${MAX_FOLDER_LEVELS} levels, more than the tree can show.`);
      const folderName = name || "Unnamed Folder";
      const own = member(item, "auth");
      const auth = own === undefined ? inherited : { ...inherited, auth: own, authOwner: `the folder ${quoted(folderName)}` };
      const below = withPieces(auth, item, `Folder ${quoted(folderName)}`);
      return importedFolder(mapping.makeId, folderName, false, variablesOf(item, where, mapping), mapItems(children, below, level + 1, mapping));
    }
    if (member(item, "request") === undefined) return importedFolder(mapping.makeId, name || "Unnamed Folder", false, [], []);
    return requestNode(item, inherited, mapping);
  });
}

export interface PostmanImport {
  folder: FolderNode;
  /** What came in changed, for the user: requests left without an authentication that could not be read. */
  notices: string[];
}

/** The whole parsed collection as one open folder; throws an `ImportError` naming what is wrong. */
export function mapPostmanDocument(doc: unknown, makeId: MakeId = platformId): PostmanImport {
  if (!isObject(doc) || member(doc, "info") === undefined) throw new ImportError('The collection has no "info".');
  const items = member(doc, "item");
  if (!Array.isArray(items)) throw new ImportError('"item" of the collection is not a list.');
  const name = asText(member(member(doc, "info"), "name")) || "Imported Collection";
  const mapping: Mapping = { makeId, notices: new Set() };
  const inherited = withPieces({ auth: member(doc, "auth"), authOwner: `the collection ${quoted(name)}`, pre: [], post: [] }, doc, `Collection ${quoted(name)}`);
  const folder = importedFolder(makeId, name, true, variablesOf(doc, "the collection", mapping), mapItems(items, inherited, 0, mapping));
  return { folder, notices: [...mapping.notices] };
}

/** The collection as one folder, or null when it cannot be mapped. */
export function importPostmanCollection(text: string, makeId: MakeId = platformId): FolderNode | null {
  try {
    return mapPostmanDocument(readJsonDocument(text), makeId).folder;
  } catch (error) {
    console.error("Postman Collection Parse Error", error);
    return null;
  }
}
