// A HAR document checked against the HAR 1.2 schema (test support: the validator is a dev package).
import { har } from "har-validator";

interface SchemaError {
  instancePath?: string;
  dataPath?: string;
  message?: string;
}

/** Each schema violation as "path message"; empty when the document is valid HAR 1.2. */
export async function harSchemaErrors(document: unknown): Promise<string[]> {
  try {
    await har(document);
    return [];
  } catch (error) {
    const errors = (error as { errors?: SchemaError[] }).errors;
    if (!errors) throw error;
    return errors.map((e) => `${e.instancePath ?? e.dataPath ?? ""} ${e.message ?? ""}`.trim());
  }
}
