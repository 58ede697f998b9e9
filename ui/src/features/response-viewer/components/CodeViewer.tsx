// Read-only code view with line numbers, light colouring and size limits for big bodies.
import { useEffect, useMemo, useRef, useState } from "react";
import { isInsideShell } from "@/lib/bridge/bridge";
import { Check, Copy, IconButton, WrapText } from "@/ui";
import { displayPlan, textSizeLabel, type ShownText } from "../model/codeLimits";
import type { CodeLanguage } from "../model/content";
import { colourPieces, tokenRanges } from "../model/highlight";
import { CodeText } from "./CodeText";
import styles from "./CodeViewer.module.css";

export interface CodeViewerProps {
  /** The text, or only its start when the rest is written on demand (copied whole all the same). */
  code: ShownText;
  language?: CodeLanguage;
  /** Whether lines wrap at first; the header's switch changes it. */
  wrap?: boolean;
}

const COPIED_MS = 2000;

/**
 * Copies the whole text. One the page holds only the start of is written first. The window's
 * web view lets a click copy only while the click lasts, so there it is handed over as the
 * clipboard item's promise; a browser copies it once written (it takes a promised item of tens
 * of megabytes only very slowly).
 */
async function copyText(code: ShownText, insideShell: boolean): Promise<void> {
  if (typeof code === "string") return navigator.clipboard.writeText(code);
  const whole = code.whole();
  if (insideShell && typeof ClipboardItem !== "undefined") {
    const blob = whole.then((text) => new Blob([text], { type: "text/plain" }));
    return navigator.clipboard.write([new ClipboardItem({ "text/plain": blob })]);
  }
  return navigator.clipboard.writeText(await whole);
}

function useCopiedFlag(): [boolean, () => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  const flag = () => {
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return [copied, flag];
}

export function CodeViewer({ code, language = "text", wrap = false }: CodeViewerProps) {
  const [wrapped, setWrapped] = useState(wrap);
  const [copied, flagCopied] = useCopiedFlag();
  const plan = useMemo(() => displayPlan(code), [code]);
  const tokens = useMemo(() => (plan.coloured ? tokenRanges(colourPieces(plan.shown, language)) : null), [plan, language]);

  const copy = () => {
    copyText(code, isInsideShell()).then(flagCopied, (error) => console.error("Copying the response failed:", error));
  };

  return (
    <div className={styles.viewer}>
      <div className={styles.header}>
        <span className={styles.language}>{language.toUpperCase()}</span>
        <span className={styles.size}>{textSizeLabel(code)}</span>
        <span className={styles.spacer} />
        <IconButton
          size="sm"
          label="Toggle Word Wrap"
          className={styles.tool}
          aria-pressed={wrapped}
          icon={<WrapText size={14} />}
          onClick={() => setWrapped((on) => !on)}
        />
        <IconButton size="sm" label="Copy to Clipboard" icon={copied ? <Check size={14} data-copied /> : <Copy size={14} />} onClick={copy} />
      </div>
      {plan.notice && (
        <p className={styles.notice} role="note">
          {plan.notice}
        </p>
      )}
      <CodeText className={styles.text} text={plan.shown} tokens={tokens} wrapped={wrapped} />
    </div>
  );
}
