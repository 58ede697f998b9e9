// The "Import Collection" dialog: a collection file or API description, from a file or pasted, becomes
// one new folder handed to the caller whole.
import { json } from "@codemirror/lang-json";
import { EditorView } from "@codemirror/view";
import { useRef, useState, type ChangeEvent, type DragEvent } from "react";
import { CodeEditor } from "@/features/code-editor";
import type { FolderNode } from "@/features/workspace";
import { Button, Dialog, Upload } from "@/ui";
import { exceedsByteLimit, MAX_IMPORT_BYTES, TOO_LARGE_MESSAGE } from "../model/document";
import { FORMAT_BADGES, type ImportFormat } from "../model/detectFormat";
import { formatOfText, importDocument } from "../model/importDocument";
import styles from "./ImportCollectionDialog.module.css";

export interface ImportCollectionDialogProps {
  isOpen: boolean;
  onClose(): void;
  /**
   * Receives the whole imported collection as one folder, the form it came in (for the usage event)
   * and the notices on what came in changed, for the user.
   */
  onImport(folder: FolderNode, format: "postman" | "openapi", notices: string[]): void;
}

const PLACEHOLDER = `{
  "info": { "name": "My Collection" },
  "item": [ { "name": "Get users", "request": { "method": "GET", "url": "https://api.example.com/users" } } ]
}`;

export const ONLY_JSON_MESSAGE = "Only JSON files are supported.";

// A code field rather than a native text area: a pasted document of megabytes stays quick to edit,
// and clearing or closing does not stall the page.
const JSON_FIELD = [json(), EditorView.lineWrapping, EditorView.contentAttributes.of({ "aria-label": "JSON Content" })];

interface Problem {
  message: string;
  detail?: string;
}

export function ImportCollectionDialog({ isOpen, onClose, onImport }: ImportCollectionDialogProps) {
  const [text, setText] = useState("");
  const [format, setFormat] = useState<ImportFormat | null>(null);
  const [problem, setProblem] = useState<Problem | null>(null);
  const [dragging, setDragging] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const changeText = (next: string) => {
    setText(next);
    // A pasted text too large to import says so at once, rather than only showing an unknown format.
    setProblem(exceedsByteLimit(next) ? { message: TOO_LARGE_MESSAGE } : null);
    setFormat(formatOfText(next));
  };
  const reset = () => {
    setText("");
    setFormat(null);
    setProblem(null);
  };
  const close = () => {
    reset();
    onClose();
  };

  const readFile = async (file: File | undefined) => {
    if (!file) return;
    if (!file.name.endsWith(".json")) return setProblem({ message: ONLY_JSON_MESSAGE });
    // Refused before reading, so a huge file never reaches the page.
    if (file.size > MAX_IMPORT_BYTES) return setProblem({ message: TOO_LARGE_MESSAGE });
    changeText(await file.text());
  };
  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    void readFile(event.target.files?.[0]);
    // Cleared, so choosing the same file again reads it again.
    event.target.value = "";
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    void readFile(event.dataTransfer.files[0]);
  };

  const runImport = () => {
    const outcome = importDocument(text);
    if (!outcome.ok) return setProblem({ message: outcome.message, detail: outcome.detail });
    onImport(outcome.folder, outcome.format, outcome.notices);
    close();
  };

  const canImport = text.trim() !== "" && format !== null && format !== "unknown";
  return (
    <Dialog
      open={isOpen}
      onOpenChange={(open) => !open && close()}
      title="Import Collection"
      description="Postman v2.0/v2.1 · OpenAPI 3.0 · Swagger 2.0"
      width="lg"
      footer={
        <>
          <Button variant="ghost" onClick={close}>
            Cancel
          </Button>
          <Button onClick={runImport} disabled={!canImport}>
            Import
          </Button>
        </>
      }
    >
      <div className={styles.body}>
        {problem && (
          <div role="alert" className={styles.error}>
            <p className={styles.errorMessage}>{problem.message}</p>
            {problem.detail && <p className={styles.errorDetail}>{problem.detail}</p>}
          </div>
        )}
        <button
          type="button"
          className={[styles.dropZone, dragging && styles.dropZoneActive].filter(Boolean).join(" ")}
          onClick={() => fileInput.current?.click()}
          onDragOver={(event) => {
            event.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={drop}
        >
          <Upload size={20} aria-hidden />
          <span className={styles.dropTitle}>Click to upload</span>
          <span className={styles.dropHint}>
            or drag & drop a <code>.json</code> file
          </span>
        </button>
        <input ref={fileInput} type="file" accept=".json,application/json" className={styles.fileInput} onChange={chooseFile} data-testid="import-file" />
        <div className={styles.divider}>
          <span>or paste JSON</span>
        </div>
        <div className={styles.fieldHead}>
          <span className={styles.label} aria-hidden>
            JSON Content
          </span>
          {format && <span className={[styles.badge, format === "unknown" && styles.badgeUnknown].filter(Boolean).join(" ")}>{FORMAT_BADGES[format]}</span>}
        </div>
        <div className={styles.field} data-testid="import-json">
          <CodeEditor value={text} onChange={changeText} language={JSON_FIELD} placeholder={PLACEHOLDER} />
        </div>
      </div>
    </Dialog>
  );
}
