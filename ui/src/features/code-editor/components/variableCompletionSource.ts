// The editor's completion of "{{name}}" references; where variables are given it is the only
// source, in place of the mode's own.
import { autocompletion, pickedCompletion, type Completion, type CompletionContext, type CompletionResult } from "@codemirror/autocomplete";
import type { Extension } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { VariableScopeMap } from "@/features/variables";
import { replacementRange, stillCompleting, typedReference, variableCandidates, type VariableCandidate } from "../model/variableCompletion";

function applyCandidate(candidate: VariableCandidate, onCreate: ((name: string) => void) | null) {
  return (view: EditorView, completion: Completion, from: number, to: number) => {
    const range = replacementRange(view.state.sliceDoc(to, to + 2), from, to);
    view.dispatch({
      changes: { from: range.from, to: range.to, insert: candidate.label },
      selection: { anchor: range.from + candidate.label.length },
      userEvent: "input.complete",
      annotations: pickedCompletion.of(completion),
    });
    if (candidate.create !== undefined) onCreate?.(candidate.create);
  };
}

/** `onCreate` null: no create candidate. */
export function variableCompletion(variables: VariableScopeMap, onCreate: ((name: string) => void) | null): Extension {
  const source = (context: CompletionContext): CompletionResult | null => {
    const line = context.state.doc.lineAt(context.pos);
    const typed = typedReference(line.text.slice(0, context.pos - line.from));
    if (!typed) return null;
    const options = variableCandidates(variables, typed.name, onCreate !== null).map(
      (candidate): Completion => ({
        label: candidate.label,
        displayLabel: candidate.displayLabel,
        type: candidate.type,
        detail: candidate.detail,
        ...(candidate.boost === undefined ? {} : { boost: candidate.boost }),
        apply: applyCandidate(candidate, onCreate),
      }),
    );
    // A changed name asks again, so the create candidate always carries the name as typed.
    return { from: line.from + typed.from, options, validFor: (text) => stillCompleting(text, typed.name) };
  };
  return autocompletion({ override: [source], icons: false });
}
