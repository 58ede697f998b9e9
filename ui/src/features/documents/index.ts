// Markdown documents: the editor of a document tab and its preview.
export { MarkdownDocumentEditor, type MarkdownDocumentEditorProps } from "./components/MarkdownDocumentEditor";
