// Code for a request in the forms people paste elsewhere, and the dialog that shows it.
export { CODE_FORMS, generateSnippet, type CodeForm } from "./model/snippet";
export { CodeSnippetDialog, type CodeSnippetDialogProps } from "./components/CodeSnippetDialog";
export { shellQuote } from "./model/literals";
