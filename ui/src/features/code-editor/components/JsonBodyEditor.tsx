// The JSON editing panel: header with Beautify, Minify and Copy, the editor, and a status bar
// that checks the text on every change and shows the cursor's place.
import { Check, CircleAlert, CircleCheck, Copy } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { VariableScopeMap } from "@/features/variables";
import { Button } from "@/ui";
import { reformatJson, validateJson } from "../model/jsonText";
import { CodeEditor } from "./CodeEditor";
import styles from "./JsonBodyEditor.module.css";

export interface JsonBodyEditorProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  availableVariables?: VariableScopeMap;
  activeCollectionId?: string | null;
  onVariableCreate?: (collectionId: string, name: string) => void;
}

const COPIED_MS = 2000;

export function JsonBodyEditor({ value, onChange, placeholder, availableVariables, activeCollectionId, onVariableCreate }: JsonBodyEditorProps) {
  const [cursor, setCursor] = useState({ line: 1, column: 1 });
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();
  const validity = useMemo(() => validateJson(value), [value]);

  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const reformat = (pretty: boolean) => {
    const text = reformatJson(value, pretty);
    if (text !== null) onChange(text);
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(value);
    } catch {
      return; // no clipboard access: no check mark
    }
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div className={styles.panel}>
      <div className={styles.header}>
        <span className={styles.title}>JSON Body</span>
        <div className={styles.actions}>
          <Button variant="ghost" size="sm" className={styles.action} onClick={() => reformat(true)}>
            Beautify
          </Button>
          <Button variant="ghost" size="sm" className={styles.action} onClick={() => reformat(false)}>
            Minify
          </Button>
          <Button variant="ghost" size="sm" className={styles.action} onClick={copy}>
            {copied ? <Check aria-label="Copied" className={styles.copied} size={12} /> : <Copy aria-hidden size={12} />}
            Copy
          </Button>
        </div>
      </div>
      <div className={styles.body}>
        <CodeEditor
          value={value}
          onChange={onChange}
          language="json"
          placeholder={placeholder}
          variables={availableVariables}
          activeCollectionId={activeCollectionId}
          onVariableCreate={onVariableCreate}
          onCursor={(line, column) => setCursor({ line, column })}
        />
      </div>
      <div className={validity.valid ? styles.status : `${styles.status} ${styles.invalid}`} role="status">
        <span className={styles.validity}>
          {validity.valid ? (
            <CircleCheck aria-hidden size={12} className={styles.validMark} />
          ) : (
            <CircleAlert aria-hidden size={12} className={styles.invalidMark} />
          )}
          <span className={styles.message} title={validity.valid ? undefined : validity.message}>
            {validity.valid ? "Valid JSON" : validity.message}
          </span>
        </span>
        <span className={styles.cursor}>
          Ln {cursor.line}, Col {cursor.column}
        </span>
      </div>
    </div>
  );
}
