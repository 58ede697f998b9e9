// Secret variable values never reach a text shown to the user in clear.
import type { VariableScopeMap } from "./scopes";

const MASK = "••••••";

/** The non-empty values of the secret variables in a scope map. */
export function secretValues(scopes: VariableScopeMap): string[] {
  return Object.values(scopes)
    .filter((entry) => entry.secret && entry.value !== "")
    .map((entry) => entry.value);
}

/** Replaces every secret value in a text shown to the user; longer values first, so none is left half masked. */
export function maskSecrets(text: string, secrets: readonly string[]): string {
  let masked = text;
  for (const secret of [...secrets].filter((s) => s !== "").sort((a, b) => b.length - a.length)) masked = masked.split(secret).join(MASK);
  return masked;
}

/** The same through every text (keys included) of a structured value such as a console line's details. */
export function maskSecretsIn(value: unknown, secrets: readonly string[]): unknown {
  if (secrets.length === 0) return value;
  if (typeof value === "string") return maskSecrets(value, secrets);
  if (Array.isArray(value)) return value.map((item) => maskSecretsIn(item, secrets));
  if (value !== null && typeof value === "object")
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [maskSecrets(key, secrets), maskSecretsIn(item, secrets)]));
  return value;
}
