// JSON laid out by two spaces, for bodies shown, recorded and formatted.

/** The text's JSON value indented by two spaces, or null when the text is not JSON. */
export function indentedJson(text: string): string | null {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return null;
  }
}

export const indentedWhenJson = (text: string) => indentedJson(text) ?? text;
