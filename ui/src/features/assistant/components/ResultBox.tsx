// A model's answer as plain text (line breaks kept, Markdown not rendered) under a heading with a copy button.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Check, Copy, IconButton } from "@/ui";
import styles from "./AssistantPanel.module.css";

export function CopyButton({ text, markMs }: { text: string; markMs: number }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    await navigator.clipboard.writeText(text);
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), markMs);
  };
  return <IconButton size="sm" label="Copiar" icon={copied ? <Check size={14} /> : <Copy size={14} />} onClick={() => void copy()} />;
}

interface ResultBoxProps {
  heading: string;
  text: string;
  copyMarkMs?: number;
  /** Further buttons of the heading, after the copy button. */
  actions?: ReactNode;
  mono?: boolean;
}

export function ResultBox({ heading, text, copyMarkMs = 2000, actions, mono }: ResultBoxProps) {
  return (
    <section className={styles.result} aria-label={heading}>
      <header className={styles.resultHeader}>
        <span className={styles.resultHeading}>{heading}</span>
        <span className={styles.spacer} />
        <CopyButton text={text} markMs={copyMarkMs} />
        {actions}
      </header>
      <pre className={mono ? `${styles.resultText} ${styles.mono}` : styles.resultText}>{text}</pre>
    </section>
  );
}
