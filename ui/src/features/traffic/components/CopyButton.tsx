// A copy button that shows a tick for 1.5 s after copying.
import { useEffect, useState } from "react";
import { Check, Copy } from "@/ui";
import { copyText } from "../api/clipboard";
import styles from "./CopyButton.module.css";

export function CopyButton({ text, title, label }: { text: string; title: string; label: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <button type="button" className={styles.copy} title={title} aria-label={label} onClick={() => void copyText(text).then(setCopied)}>
      {copied ? <Check size={12} className={styles.done} /> : <Copy size={12} />}
    </button>
  );
}
