// Completion of "{{name}}" references: what was typed, the candidates, and what choosing one
// replaces. Plain data, so the rules are checked without an editor.
import type { VariableScopeMap } from "@/features/variables";

export const SECRET_MASK = "••••••••";
const DETAIL_LENGTH = 30;
/** Far below every variable, so the create candidate always comes last. */
export const CREATE_BOOST = -99;

/** "{{" and the name characters typed so far, just before the cursor. */
const TYPED_REFERENCE = /\{\{([A-Za-z0-9_.-]*)$/;
/** The list stays while the text from "{{" is name characters and at most two "}". */
const STILL_A_REFERENCE = /^\{\{[A-Za-z0-9_.-]*\}{0,2}$/;

export interface TypedReference {
  /** Offset of the "{{" in the text. */
  from: number;
  name: string;
}

export function typedReference(textBeforeCursor: string): TypedReference | null {
  const match = TYPED_REFERENCE.exec(textBeforeCursor);
  return match ? { from: match.index, name: match[1] } : null;
}

/** Whether the text from the "{{" to the cursor still belongs to the reference `typedName` began. */
export function stillCompleting(textFromBraces: string, typedName: string): boolean {
  return STILL_A_REFERENCE.test(textFromBraces) && textFromBraces.replace(/\}+$/, "").slice(2) === typedName;
}

export interface VariableCandidate {
  label: string;
  displayLabel: string;
  type: "variable" | "text";
  detail: string;
  boost?: number;
  /** Set on the create candidate: the name to create. */
  create?: string;
}

export function candidateDetail(value: string, secret: boolean): string {
  if (secret) return SECRET_MASK;
  if (value === "") return "empty string";
  return value.length > DETAIL_LENGTH ? `${value.slice(0, DETAIL_LENGTH)}...` : value;
}

export function variableCandidates(variables: VariableScopeMap, typedName: string, canCreate: boolean): VariableCandidate[] {
  const names = Object.keys(variables);
  const candidates: VariableCandidate[] = names.map((name) => ({
    label: `{{${name}}}`,
    displayLabel: name,
    type: "variable",
    detail: candidateDetail(variables[name].value, variables[name].secret),
  }));
  const lower = typedName.toLowerCase();
  if (canCreate && typedName !== "" && !names.some((name) => name.toLowerCase() === lower)) {
    candidates.push({
      label: `{{${typedName}}}`,
      displayLabel: `Create global variable "${typedName}"`,
      type: "text",
      detail: "new",
      boost: CREATE_BOOST,
      create: typedName,
    });
  }
  return candidates;
}

/** The range a chosen candidate replaces: from the "{{" to the cursor, plus a "}}" right after it. */
export function replacementRange(textAfterCursor: string, from: number, cursor: number): { from: number; to: number } {
  return { from, to: textAfterCursor.startsWith("}}") ? cursor + 2 : cursor };
}
