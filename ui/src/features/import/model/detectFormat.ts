// Which outside form a parsed JSON document is.
import { isObject, member } from "./document";

export type ImportFormat = "postman" | "openapi" | "unknown";

export const FORMAT_BADGES: Record<ImportFormat, string> = {
  postman: "Postman Collection v2.0/v2.1",
  openapi: "OpenAPI 3.0 / Swagger 2.0",
  unknown: "Unrecognized format",
};

const isSet = (value: unknown) => value !== undefined && value !== null && value !== "" && value !== false && value !== 0;

export function detectImportFormat(value: unknown): ImportFormat {
  if (!isObject(value)) return "unknown";
  const info = member(value, "info");
  const schema = member(info, "schema");
  if (isSet(member(info, "_postman_id")) || (typeof schema === "string" && schema.includes("postman")) || (info !== undefined && Array.isArray(member(value, "item")))) {
    return "postman";
  }
  if (isSet(member(value, "openapi")) || isSet(member(value, "swagger"))) return "openapi";
  return "unknown";
}
