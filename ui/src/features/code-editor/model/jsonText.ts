// The JSON panel's checks and rewrites. An empty or blank text is valid and formats as "{}".

export type JsonValidity = { valid: true } | { valid: false; message: string };

export function validateJson(text: string): JsonValidity {
  if (text.trim() === "") return { valid: true };
  try {
    JSON.parse(text);
    return { valid: true };
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return { valid: false, message: message || "Invalid JSON" };
  }
}

/** The text rewritten with two-space indentation (`pretty`) or none; null when it does not parse. */
export function reformatJson(text: string, pretty: boolean): string | null {
  try {
    const value: unknown = JSON.parse(text.trim() === "" ? "{}" : text);
    return pretty ? JSON.stringify(value, null, 2) : JSON.stringify(value);
  } catch {
    return null;
  }
}
