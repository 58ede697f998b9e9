// A plain predicate made once from a zod schema of plain records (strings, numbers, booleans,
// null, arrays, records, objects): events that come by the thousand ("mock://log") are checked
// with it in a fraction of zod's time. A payload it passes is exactly one zod would pass; zod
// still checks the ones it refuses, to name what is wrong.
import { z } from "zod";

export type Check = (value: unknown) => boolean;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** The predicate of `schema`, or null when the schema holds something it does not know (refinements, numeric bounds, …). */
export function quickCheck(schema: z.ZodTypeAny): Check | null {
  if (schema instanceof z.ZodString) return schema._def.checks.length === 0 ? (value) => typeof value === "string" : null;
  // JSON carries no NaN or infinity, so every number read from it is a zod number.
  if (schema instanceof z.ZodNumber) return schema._def.checks.length === 0 ? (value) => typeof value === "number" && Number.isFinite(value) : null;
  if (schema instanceof z.ZodBoolean) return (value) => typeof value === "boolean";
  if (schema instanceof z.ZodNullable || schema instanceof z.ZodOptional) {
    const inner = quickCheck(schema.unwrap() as z.ZodTypeAny);
    if (!inner) return null;
    return schema instanceof z.ZodNullable ? (value) => value === null || inner(value) : (value) => value === undefined || inner(value);
  }
  if (schema instanceof z.ZodArray) {
    const item = quickCheck(schema.element as z.ZodTypeAny);
    if (!item || schema._def.minLength || schema._def.maxLength || schema._def.exactLength) return null;
    return (value) => Array.isArray(value) && value.every(item);
  }
  if (schema instanceof z.ZodRecord) {
    const item = quickCheck(schema.valueSchema as z.ZodTypeAny);
    if (!item || !(schema.keySchema instanceof z.ZodString) || schema.keySchema._def.checks.length > 0) return null;
    return (value) => isRecord(value) && Object.values(value).every(item);
  }
  if (schema instanceof z.ZodObject) {
    // Unknown keys are ignored, as zod's default does; a catchall or strict object is left to zod.
    if (!(schema._def.catchall instanceof z.ZodNever) || schema._def.unknownKeys !== "strip") return null;
    const fields: [string, Check][] = [];
    for (const [key, field] of Object.entries(schema.shape as Record<string, z.ZodTypeAny>)) {
      const check = quickCheck(field);
      if (!check) return null;
      fields.push([key, check]);
    }
    return (value) => isRecord(value) && fields.every(([key, check]) => check(value[key]));
  }
  return null;
}
