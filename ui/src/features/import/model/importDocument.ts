// What the import dialog does with the text it holds: detect the form, then map the whole document.
import type { FolderNode } from "@/features/workspace";
import { ImportError, INVALID_JSON_MESSAGE, readJsonDocument } from "./document";
import { detectImportFormat, type ImportFormat } from "./detectFormat";
import { mapOpenApiDocument, OPENAPI_FAILED } from "./openapi";
import { mapPostmanDocument, POSTMAN_FAILED } from "./postman";
import { platformId, type MakeId } from "./rows";

export const UNRECOGNIZED_MESSAGE = "Unrecognized format. Supported: Postman Collection v2.0/v2.1, OpenAPI 3.0, Swagger 2.0.";

export type ImportOutcome =
  /** `notices` say what came in changed (empty when nothing did). */
  | { ok: true; format: Exclude<ImportFormat, "unknown">; folder: FolderNode; notices: string[] }
  /** `detail` says what in the document is wrong, when that is known. */
  | { ok: false; message: string; detail?: string };

/** The badge's format of a text: blank shows none, text that is not JSON (or not readable) is "unknown". */
export function formatOfText(text: string): ImportFormat | null {
  if (text.trim() === "") return null;
  try {
    return detectImportFormat(readJsonDocument(text));
  } catch {
    return "unknown";
  }
}

function failure(message: string, error: unknown): ImportOutcome {
  return { ok: false, message, ...(error instanceof ImportError ? { detail: error.message } : {}) };
}

/** The whole document as one folder, built before anything reaches the tree; or why it cannot be. */
export function importDocument(text: string, makeId: MakeId = platformId, now: () => Date = () => new Date()): ImportOutcome {
  let doc: unknown;
  try {
    doc = readJsonDocument(text);
  } catch (error) {
    // A document refused for its size or depth says so; anything else is bad JSON.
    return { ok: false, message: error instanceof ImportError ? error.message : INVALID_JSON_MESSAGE };
  }
  const format = detectImportFormat(doc);
  if (format === "postman") {
    try {
      return { ok: true, format, ...mapPostmanDocument(doc, makeId) };
    } catch (error) {
      console.error("Postman Collection Parse Error", error);
      return failure(POSTMAN_FAILED, error);
    }
  }
  if (format === "openapi") {
    try {
      return { ok: true, format, folder: mapOpenApiDocument(doc, makeId, now), notices: [] };
    } catch (error) {
      console.error("Swagger Parse Error", error);
      return failure(OPENAPI_FAILED, error);
    }
  }
  return { ok: false, message: UNRECOGNIZED_MESSAGE };
}
