// The "Generate Code Snippet" dialog: pick a form, read the snippet, copy it.
import { useEffect, useMemo, useState } from "react";
import { track } from "@/features/updates";
import type { HttpRequest } from "@/features/workspace";
import { Button, Check, Copy, Dialog, Select } from "@/ui";
import { CODE_FORMS, generateSnippet } from "../model/snippet";
import styles from "./CodeSnippetDialog.module.css";

const COPIED_MS = 2000;
const FORM_OPTIONS = CODE_FORMS.map(({ id, label }) => ({ value: id, label }));

export interface CodeSnippetDialogProps {
  request: HttpRequest;
  open: boolean;
  onClose: () => void;
}

/** Stays mounted while the editor is, so the chosen form outlives closing the dialog. */
export function CodeSnippetDialog({ request, open, onClose }: CodeSnippetDialogProps) {
  const [formId, setFormId] = useState("curl");
  const [copied, setCopied] = useState(false);
  const snippet = useMemo(() => (open ? generateSnippet(request, formId) : ""), [open, request, formId]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(snippet);
    } catch (error) {
      console.error("Failed to copy:", error);
      return;
    }
    setCopied(true);
    track("code_copied", { language: formId });
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title="Generate Code Snippet"
      className={styles.dialog}
      blurBackdrop
      footer={
        <>
          <Button variant="outline" onClick={() => void copy()}>
            {copied ? <Check size={14} /> : <Copy size={14} />}
            {copied ? "Copied!" : "Copy Code"}
          </Button>
          <Button onClick={onClose}>Done</Button>
        </>
      }
    >
      <div className={styles.body}>
        <Select aria-label="Language" value={formId} onValueChange={setFormId} options={FORM_OPTIONS} className={styles.picker} />
        <pre className={styles.snippet} aria-label="Code snippet" tabIndex={0}>
          {snippet}
        </pre>
      </div>
    </Dialog>
  );
}
