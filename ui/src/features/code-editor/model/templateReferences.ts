// "{{name}}" references in editor text and what each one points at. The pattern is fixed; a name
// is only ever compared as a map key, never turned into a pattern, so "a.b" or "(" are literal.
import type { ScopeEntry, VariableScopeMap } from "@/features/variables";

/** "{{", anything but braces on the same line, "}}". Marks stay within one line so that an edit
 * only needs its own lines scanned again. */
export const TEMPLATE_REFERENCE = /\{\{[^{}\n]*\}\}/g;

export type ReferenceStatus = "resolved" | "unknown";

export interface TemplateReference {
  from: number;
  to: number;
  /** The text between the braces, trimmed. */
  name: string;
  status: ReferenceStatus;
  secret: boolean;
}

/** The map's entry for a name, looked up exactly and only among the map's own keys. */
export function lookUpVariable(variables: VariableScopeMap, name: string): ScopeEntry | undefined {
  return Object.prototype.hasOwnProperty.call(variables, name) ? variables[name] : undefined;
}

/** Classifies one matched "{{...}}" text starting at `from`. */
export function classifyReference(matched: string, from: number, variables: VariableScopeMap): TemplateReference {
  const name = matched.slice(2, -2).trim();
  const entry = lookUpVariable(variables, name);
  return { from, to: from + matched.length, name, status: entry ? "resolved" : "unknown", secret: entry?.secret === true };
}

export function findTemplateReferences(text: string, variables: VariableScopeMap): TemplateReference[] {
  const found: TemplateReference[] = [];
  for (const match of text.matchAll(TEMPLATE_REFERENCE)) found.push(classifyReference(match[0], match.index, variables));
  return found;
}

/** The reference that covers `offset` (its braces included), or null. */
export function referenceAt(text: string, offset: number, variables: VariableScopeMap): TemplateReference | null {
  return findTemplateReferences(text, variables).find((ref) => ref.from <= offset && offset <= ref.to) ?? null;
}

/** The CSS classes of a reference's mark. */
export function markClasses(ref: TemplateReference): string {
  if (ref.status === "unknown") return "cm-template-var-unknown";
  return ref.secret ? "cm-template-var cm-template-var-secret" : "cm-template-var";
}
