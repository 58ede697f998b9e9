// "{{name}}" placeholders: replaced from a value map, listed when nothing defines them.

export type VariableMap = Record<string, string>;

const PLACEHOLDER = /\{\{([^}]+)\}\}/g;

/** Values are written verbatim and not scanned again; unknown names come back trimmed. */
export function substitute(text: string | undefined | null, values: VariableMap): string {
  if (!text) return "";
  return text.replace(PLACEHOLDER, (_match, inner: string) => {
    const name = inner.trim();
    return Object.prototype.hasOwnProperty.call(values, name) ? values[name] : `{{${name}}}`;
  });
}

/** Names of the placeholders still in a text, each once, in order of appearance. */
export function placeholderNames(text: string | undefined | null): string[] {
  if (!text) return [];
  const names: string[] = [];
  for (const match of text.matchAll(PLACEHOLDER)) {
    const name = match[1].trim();
    if (!names.includes(name)) names.push(name);
  }
  return names;
}
