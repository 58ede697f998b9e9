// The "{{name" the user is typing before the caret, the variables it could mean, and the text
// after one is chosen. Names are compared as plain text: nothing here builds a pattern from a name.
import type { VariableScopeMap } from "@/features/variables";

export interface VariableMatch {
  /** Where the "{{" starts. */
  start: number;
  /** The caret. */
  end: number;
  /** What follows the "{{" up to the caret. */
  typed: string;
}

/** Letters, digits, "_" and "-" continue a name being typed; anything else (a "." too) ends it. */
const TYPED_NAME_BEFORE_CARET = /\{\{([A-Za-z0-9_-]*)$/;
const NAME_CHARACTERS_AHEAD = /^[A-Za-z0-9_-]*/;

export function findVariableMatch(text: string, caret: number | null | undefined): VariableMatch | null {
  if (caret === null || caret === undefined) return null;
  const found = TYPED_NAME_BEFORE_CARET.exec(text.slice(0, caret));
  if (!found) return null;
  return { start: found.index, end: caret, typed: found[1] };
}

/** Names containing the typed text in any letter case, in map order; every name when none is typed. */
export function candidateNames(variables: VariableScopeMap, typed: string): string[] {
  const needle = typed.toLowerCase();
  return Object.keys(variables).filter((name) => name.toLowerCase().includes(needle));
}

/** Whether to offer creating the typed name as a global: only for a name no variable has yet. */
export function offersCreate(variables: VariableScopeMap, typed: string, canCreate: boolean): boolean {
  if (!canCreate || typed === "") return false;
  const lower = typed.toLowerCase();
  return !Object.keys(variables).some((name) => name.toLowerCase() === lower);
}

/**
 * The text with "{{name}}" in place of the match; the rest of a name the caret stood in, and its
 * closing braces, go, so choosing inside an existing reference leaves a single well-formed one.
 */
export function insertVariable(text: string, match: VariableMatch, name: string): { text: string; caret: number } {
  const before = text.slice(0, match.start);
  let after = text.slice(match.end);
  after = after.slice(NAME_CHARACTERS_AHEAD.exec(after)![0].length);
  if (after.startsWith("}}")) after = after.slice(2);
  const reference = `{{${name}}}`;
  return { text: before + reference + after, caret: before.length + reference.length };
}

/** The highlight after an arrow key: it stops at the first and the last row. */
export function moveHighlight(current: number, step: number, rowCount: number): number {
  if (rowCount <= 0) return 0;
  return Math.min(rowCount - 1, Math.max(0, current + step));
}
