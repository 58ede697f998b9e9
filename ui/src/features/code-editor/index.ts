// The configured code editor, the JSON body panel and the script editors' mode.
export { CodeEditor, type CodeEditorProps } from "./components/CodeEditor";
export { JsonBodyEditor, type JsonBodyEditorProps } from "./components/JsonBodyEditor";
export { type CodeLanguage, type EditorLanguage } from "./components/languages";
export { scriptLanguage } from "./components/scriptLanguage";
export { type EditorView } from "@codemirror/view";
