// The request tab's editor: request bar, the eight tabs and the cURL paste.
export { RequestEditor } from "./components/RequestEditor";
export type { RequestEditorProps } from "./components/editorProps";
export { GraphqlBodyEditor } from "./components/panes/GraphqlBodyEditor";
