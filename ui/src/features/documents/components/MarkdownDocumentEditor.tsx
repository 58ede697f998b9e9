// A document tab: the Markdown text, its live preview, or both side by side, with a guide to the syntax.
// The view mode and the guide are the view's own and never touch the text.
import { useState } from "react";
import { Button, Save } from "@/ui";
import { HelpPanel } from "./HelpPanel";
import { MarkdownPreview } from "./MarkdownPreview";
import styles from "./MarkdownDocumentEditor.module.css";

export interface MarkdownDocumentEditorProps {
  content: string;
  onChange(content: string): void;
  onSave(): void;
  name: string;
}

type ViewMode = "edit" | "split" | "preview";

const MODES: { mode: ViewMode; label: string; title: string }[] = [
  { mode: "edit", label: "Edit", title: "Edit Only" },
  { mode: "split", label: "Split", title: "Split View" },
  { mode: "preview", label: "Preview", title: "Preview Only" },
];

const PLACEHOLDER = "# Document Title\n\nWrite your documentation here using Markdown...";

export function MarkdownDocumentEditor({ content, onChange, onSave, name }: MarkdownDocumentEditorProps) {
  const [mode, setMode] = useState<ViewMode>("edit");
  const [helpShown, setHelpShown] = useState(false);

  return (
    <div className={styles.editor}>
      <header className={styles.toolbar}>
        <span className={styles.badge}>DOC</span>
        <span className={styles.name}>{name}</span>
        <div className={styles.modes} role="group" aria-label="View mode">
          {MODES.map(({ mode: value, label, title }) => (
            <button
              key={value}
              type="button"
              title={title}
              aria-pressed={mode === value}
              className={[styles.mode, mode === value && styles.modeActive].filter(Boolean).join(" ")}
              onClick={() => setMode(value)}
            >
              {label}
            </button>
          ))}
        </div>
        <Button size="sm" variant={helpShown ? "secondary" : "ghost"} title="Toggle Markdown Help" aria-pressed={helpShown} onClick={() => setHelpShown((shown) => !shown)}>
          Help
        </Button>
        <Button size="sm" onClick={onSave}>
          <Save size={13} /> Save
        </Button>
      </header>
      <div className={styles.body}>
        {mode !== "preview" && (
          <textarea
            className={styles.text}
            aria-label="Document text"
            value={content}
            placeholder={PLACEHOLDER}
            spellCheck={false}
            onChange={(event) => onChange(event.target.value)}
          />
        )}
        {mode !== "edit" && (
          <div className={[styles.preview, mode === "split" && styles.half].filter(Boolean).join(" ")}>
            <MarkdownPreview content={content} />
          </div>
        )}
        {helpShown && <HelpPanel onClose={() => setHelpShown(false)} />}
      </div>
    </div>
  );
}
