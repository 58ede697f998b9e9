// The inline body: format, the template palette and the code editor.
import { useRef } from "react";
import { CodeEditor, type EditorView } from "@/features/code-editor";
import { Button, Sparkles, TriangleAlert, WrapText } from "@/ui";
import { indentedJson } from "../model/format";
import { useFlag } from "../state/useFlag";
import { TemplatePalette } from "./TemplatePalette";
import styles from "./BodyEditor.module.css";

const PLACEHOLDER = '{\n  "message": "Hello from Quorvelin mock",\n  "id": "{{uuid}}"\n}';

const looksLikeJson = (body: string) => body.trim() === "" || /^\s*[[{]/.test(body);

interface BodyEditorProps {
  body: string;
  templating: boolean;
  paletteOpen: boolean;
  onPaletteOpen(open: boolean): void;
  onChange(body: string): void;
}

export function BodyEditor({ body, templating, paletteOpen, onPaletteOpen, onChange }: BodyEditorProps) {
  const editor = useRef<EditorView | null>(null);
  const [notJson, markNotJson] = useFlag(1500);

  const format = () => {
    const formatted = indentedJson(body);
    if (formatted === null) markNotJson();
    else onChange(formatted);
  };

  const insert = (snippet: string) => {
    const view = editor.current;
    if (!view) {
      onChange(body + snippet);
      return;
    }
    view.dispatch(view.state.replaceSelection(snippet));
    view.focus();
  };

  return (
    <div className={styles.body}>
      <div className={styles.toolbar}>
        <Button variant="ghost" size="sm" title="Format JSON" onClick={format}>
          {notJson ? <TriangleAlert size={12} /> : <WrapText size={12} />}
          {notJson ? "Not plain JSON" : "Format"}
        </Button>
        <Button variant={paletteOpen ? "secondary" : "ghost"} size="sm" title="Template helpers" aria-pressed={paletteOpen} onClick={() => onPaletteOpen(!paletteOpen)}>
          <Sparkles size={12} />
          Helpers
        </Button>
        {!templating && body.includes("{{") && (
          <span className={styles.literal}>
            Templating desligado — <code>{"{{ }}"}</code> será enviado literalmente
          </span>
        )}
      </div>
      <div className={styles.panes}>
        <div className={styles.code} data-testid="mock-body-editor">
          <CodeEditor value={body} onChange={onChange} language={looksLikeJson(body) ? "json" : undefined} placeholder={PLACEHOLDER} editorRef={editor} />
        </div>
        {paletteOpen && <TemplatePalette onInsert={insert} />}
      </div>
    </div>
  );
}
