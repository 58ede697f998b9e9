// The look of read-only code: the viewer's font, gutter and token colours, all from the tokens.
import { EditorView } from "@codemirror/view";
import type { TokenKind } from "../model/highlight";

const TOKEN_COLOURS: Record<TokenKind, Record<string, string>> = {
  key: { color: "var(--code-property)" },
  attribute: { color: "var(--code-property)" },
  string: { color: "var(--code-string)" },
  boolean: { color: "var(--code-boolean)" },
  null: { color: "var(--code-null)" },
  number: { color: "var(--code-number)" },
  tag: { color: "var(--info-fg)" },
  punctuation: { color: "var(--code-punctuation)" },
  comment: { color: "var(--code-comment)", fontStyle: "italic" },
};

/** The class a coloured stretch of the given kind carries. */
export const tokenClass = (kind: TokenKind) => `cm-token-${kind}`;

export const codeTextTheme = EditorView.theme({
  "&": { height: "100%", backgroundColor: "var(--code-gutter-bg)", color: "var(--code-fg)", fontSize: "var(--text-sm)" },
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": { fontFamily: "var(--font-mono)", lineHeight: "18px", overflow: "auto" },
  ".cm-content": { padding: "var(--space-2) 0", caretColor: "var(--code-caret)" },
  ".cm-line": { padding: "0 var(--space-3)" },
  ".cm-content ::selection": { backgroundColor: "var(--code-selection)" },
  ".cm-gutters": {
    backgroundColor: "var(--code-gutter-bg)",
    color: "var(--code-gutter-fg)",
    border: "none",
    borderRight: "1px solid var(--code-gutter-line)",
    userSelect: "none",
  },
  ".cm-lineNumbers .cm-gutterElement": { padding: "0 var(--space-2) 0 var(--space-3)" },
  ...Object.fromEntries(Object.entries(TOKEN_COLOURS).map(([kind, style]) => [`.${tokenClass(kind as TokenKind)}`, style])),
});
