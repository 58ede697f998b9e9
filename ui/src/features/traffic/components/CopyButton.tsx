// A copy button that shows a tick for 1.5 s after copying.
import { Check, Copy } from "@/ui";
import { copyText } from "../api/clipboard";
import { useCopiedFlag } from "../state/useCopiedFlag";
import styles from "./CopyButton.module.css";

export function CopyButton({ text, title, label }: { text: string; title: string; label: string }) {
  const [copied, setCopied] = useCopiedFlag();
  return (
    <button type="button" className={styles.copy} title={title} aria-label={label} onClick={() => void copyText(text).then(setCopied)}>
      {copied ? <Check size={12} className={styles.done} /> : <Copy size={12} />}
    </button>
  );
}
