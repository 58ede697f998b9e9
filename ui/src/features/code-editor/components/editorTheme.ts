// The editor's dark theme and syntax colours; every colour comes from the --code-* tokens.
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { tags } from "@lezer/highlight";

const mark = (prefix: string) => ({
  color: `var(--${prefix}-fg)`,
  backgroundColor: `var(--${prefix}-bg)`,
  borderRadius: "3px",
  padding: "0 1px",
  boxShadow: `inset 0 0 0 1px var(--${prefix}-outline)`,
  fontWeight: "700",
});

const editorTheme = EditorView.theme(
  {
    "&": { backgroundColor: "transparent", color: "var(--code-fg)", fontSize: "12px", height: "100%" },
    ".cm-scroller": { fontFamily: '"JetBrains Mono", monospace', lineHeight: "1.25rem", overflow: "auto" },
    ".cm-content": { caretColor: "var(--code-caret)", padding: "16px 0" },
    ".cm-line": { padding: "0 16px" },
    ".cm-cursor, .cm-dropCursor, &.cm-focused .cm-cursor": { borderLeftColor: "var(--code-caret)" },
    ".cm-selectionBackground, &.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-content ::selection":
      { backgroundColor: "var(--code-selection)" },
    ".cm-selectionMatch": { backgroundColor: "var(--code-selection-match)" },
    "&.cm-focused .cm-matchingBracket, .cm-matchingBracket": {
      backgroundColor: "var(--code-bracket-match)",
      color: "inherit",
      outline: "none",
    },
    ".cm-gutters": {
      backgroundColor: "var(--code-gutter-bg)",
      color: "var(--code-gutter-fg)",
      border: "none",
      borderRight: "1px solid var(--code-gutter-line)",
    },
    ".cm-gutterElement": { padding: "0 12px 0 8px" },
    ".cm-activeLineGutter": { backgroundColor: "transparent", color: "var(--code-gutter-active-fg)" },
    ".cm-activeLine": { backgroundColor: "var(--code-active-line)" },
    ".cm-foldPlaceholder": { backgroundColor: "transparent", border: "none", color: "var(--code-fold-fg)" },
    ".cm-placeholder": { color: "var(--code-placeholder)" },
    ".cm-template-var": mark("code-var"),
    ".cm-template-var-unknown": mark("code-var-unknown"),
    ".cm-template-var-secret": { boxShadow: "inset 0 0 0 1px var(--code-var-secret-outline)" },
    ".cm-tooltip": {
      backgroundColor: "var(--surface-raised)",
      color: "var(--fg-body)",
      border: "1px solid var(--line)",
      borderRadius: "var(--radius-md)",
      boxShadow: "var(--shadow-md)",
    },
    ".cm-tooltip-autocomplete > ul": { fontFamily: "var(--font-mono)", fontSize: "var(--text-sm)" },
    ".cm-tooltip-autocomplete > ul > li[aria-selected]": { backgroundColor: "var(--brand-tint-strong)", color: "var(--fg)" },
    ".cm-completionDetail": { color: "var(--fg-subtle)", fontStyle: "normal", marginLeft: "var(--space-3)" },
    ".cm-completionMatchedText": { color: "var(--brand-400)", textDecoration: "none" },
    ".cm-variable-tooltip": {
      display: "flex",
      flexDirection: "column",
      gap: "var(--space-1)",
      padding: "var(--space-2) var(--space-3)",
      maxWidth: "360px",
      fontFamily: "var(--font-sans)",
      fontSize: "var(--text-xs)",
    },
    ".cm-variable-tooltip-head": { display: "flex", alignItems: "baseline", gap: "var(--space-2)" },
    ".cm-variable-tooltip-name": { fontFamily: "var(--font-mono)", fontWeight: "var(--weight-semibold)", color: "var(--fg)" },
    ".cm-variable-tooltip-source": { color: "var(--fg-subtle)", textTransform: "uppercase", fontSize: "var(--text-2xs)" },
    ".cm-variable-tooltip-value": { fontFamily: "var(--font-mono)", color: "var(--code-string)", wordBreak: "break-all" },
    ".cm-variable-tooltip-empty": { color: "var(--fg-subtle)", fontStyle: "italic" },
    ".cm-variable-tooltip-reveal": {
      alignSelf: "flex-start",
      background: "none",
      border: "1px solid var(--line-strong)",
      borderRadius: "var(--radius-sm)",
      color: "var(--fg-muted)",
      font: "inherit",
      padding: "0 var(--space-2)",
      cursor: "pointer",
    },
    ".cm-variable-tooltip-reveal:hover": { color: "var(--fg)", backgroundColor: "var(--surface-hover)" },
    ".cm-variable-tooltip-reveal:focus-visible": { outline: "2px solid var(--focus-ring)", outlineOffset: "1px" },
  },
  { dark: true },
);

const syntaxColours = HighlightStyle.define([
  { tag: [tags.propertyName, tags.definition(tags.propertyName)], color: "var(--code-property)" },
  { tag: tags.string, color: "var(--code-string)" },
  { tag: [tags.number, tags.integer, tags.float], color: "var(--code-number)" },
  { tag: tags.bool, color: "var(--code-boolean)", fontWeight: "600" },
  { tag: tags.null, color: "var(--code-null)", fontWeight: "700" },
  { tag: tags.keyword, color: "var(--code-keyword)", fontWeight: "600" },
  { tag: [tags.variableName, tags.local(tags.variableName)], color: "var(--code-variable)" },
  { tag: [tags.meta, tags.annotation], color: "var(--code-meta)" },
  { tag: tags.comment, color: "var(--code-comment)", fontStyle: "italic" },
  { tag: [tags.punctuation, tags.separator, tags.bracket], color: "var(--code-punctuation)" },
  { tag: [tags.typeName, tags.className], color: "var(--code-type)" },
  { tag: tags.atom, color: "var(--code-atom)" },
]);

export const darkCodeTheme = [editorTheme, syntaxHighlighting(syntaxColours)];
