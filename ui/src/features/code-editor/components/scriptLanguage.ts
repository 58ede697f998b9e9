// The script editors' mode: JavaScript with its own words plus the `pm` completions, no icons.
import { autocompletion, snippet, type Completion, type CompletionContext, type CompletionResult } from "@codemirror/autocomplete";
import { javascript, javascriptLanguage } from "@codemirror/lang-javascript";
import type { Extension } from "@codemirror/state";
import { completeScript, type CompletionEntry, type ScriptKind } from "@/features/scripting";

function toCompletion(entry: CompletionEntry): Completion {
  return { label: entry.label, type: entry.kind, detail: entry.detail, info: entry.info || undefined, apply: entry.snippet ? snippet(entry.apply) : entry.apply };
}

function pmCompletionSource(kind: ScriptKind) {
  return (context: CompletionContext): CompletionResult | null => {
    const line = context.state.doc.lineAt(context.pos);
    const answer = completeScript(line.text.slice(0, context.pos - line.from), kind);
    if (!answer) return null;
    return { from: line.from + answer.from, options: answer.options.map(toCompletion), validFor: /^\w*$/ };
  };
}

const built = new Map<ScriptKind, readonly Extension[]>();

/** The `language` of a pre-request or post-response script editor; the same list on every call. */
export function scriptLanguage(kind: ScriptKind): readonly Extension[] {
  let extensions = built.get(kind);
  if (!extensions) {
    extensions = [javascript(), javascriptLanguage.data.of({ autocomplete: pmCompletionSource(kind) }), autocompletion({ icons: false })];
    built.set(kind, extensions);
  }
  return extensions;
}
