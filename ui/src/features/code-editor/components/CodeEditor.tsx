// The one configured code editor behind every editable code field.
import { Annotation, Compartment, EditorState, type Extension } from "@codemirror/state";
import { EditorView, placeholder as placeholderText } from "@codemirror/view";
import { useEffect, useRef, type Ref } from "react";
import type { VariableScopeMap } from "@/features/variables";
import { smallestChange } from "../model/textChange";
import { darkCodeTheme } from "./editorTheme";
import { editingSet } from "./editingSet";
import { languageExtension, type EditorLanguage } from "./languages";
import { templateMarks } from "./templateMarks";
import { variableCompletion } from "./variableCompletionSource";
import { variableTooltip } from "./variableTooltip";
import styles from "./CodeEditor.module.css";

export interface CodeEditorProps {
  value: string;
  onChange: (value: string) => void;
  /** A syntax mode, a list of extensions (a mode plus completion sources), or plain text. */
  language?: EditorLanguage;
  placeholder?: string;
  editorRef?: Ref<EditorView>;
  /** 1-based line and column of the main cursor. */
  onCursor?: (line: number, column: number) => void;
  /** With a map: marks and completion of "{{name}}" references. */
  variables?: VariableScopeMap;
  activeCollectionId?: string | null;
  /** With a callback: completion offers to create a global variable from the typed name. */
  onVariableCreate?: (collectionId: string, name: string) => void;
}

/** Tags the transaction that applies a value given from outside, which is no edit to report. */
const fromOutside = Annotation.define<boolean>();

function setRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

function variableExtensions(variables: VariableScopeMap | undefined, onCreate: ((name: string) => void) | null): Extension {
  if (!variables) return [];
  return [templateMarks(variables), variableTooltip(variables), variableCompletion(variables, onCreate)];
}

export function CodeEditor(props: CodeEditorProps) {
  const { value, language, placeholder, variables, editorRef } = props;
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const latest = useRef(props);
  latest.current = props;
  /** The text last handed out or taken in, so the value's echo is recognised without a compare. */
  const known = useRef(value);
  const compartments = useRef({ language: new Compartment(), variables: new Compartment(), placeholder: new Compartment() }).current;

  useEffect(() => {
    const reportCursor = EditorView.updateListener.of((update) => {
      if (update.docChanged && !update.transactions.some((tr) => tr.annotation(fromOutside))) {
        known.current = update.state.doc.toString();
        latest.current.onChange(known.current);
      }
      if (update.docChanged || update.selectionSet || update.focusChanged) {
        const head = update.state.selection.main.head;
        const line = update.state.doc.lineAt(head);
        latest.current.onCursor?.(line.number, head - line.from + 1);
      }
    });
    const created = new EditorView({
      parent: host.current!,
      state: EditorState.create({
        doc: known.current,
        extensions: [
          editingSet,
          darkCodeTheme,
          compartments.language.of([]),
          compartments.variables.of([]),
          compartments.placeholder.of([]),
          reportCursor,
        ],
      }),
    });
    view.current = created;
    return () => {
      created.destroy();
      view.current = null;
    };
  }, [compartments]);

  useEffect(() => {
    setRef(editorRef, view.current);
    return () => setRef(editorRef, null);
  }, [editorRef]);

  useEffect(() => {
    view.current?.dispatch({ effects: compartments.language.reconfigure(languageExtension(language)) });
  }, [compartments, language]);

  const canCreate = props.onVariableCreate !== undefined;
  useEffect(() => {
    const create = (name: string) => latest.current.onVariableCreate?.(latest.current.activeCollectionId ?? "", name);
    view.current?.dispatch({ effects: compartments.variables.reconfigure(variableExtensions(variables, canCreate ? create : null)) });
  }, [compartments, variables, canCreate]);

  useEffect(() => {
    view.current?.dispatch({ effects: compartments.placeholder.reconfigure(placeholder ? placeholderText(placeholder) : []) });
  }, [compartments, placeholder]);

  useEffect(() => {
    const editor = view.current;
    if (!editor || value === known.current) return;
    known.current = value;
    const change = smallestChange(editor.state.doc.toString(), value);
    if (change) editor.dispatch({ changes: change, annotations: fromOutside.of(true) });
  }, [value]);

  return <div ref={host} className={styles.editor} />;
}
