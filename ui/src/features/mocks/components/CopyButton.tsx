// A button that copies a text and shows a tick for a moment after.
import type { ReactNode } from "react";
import { Button, Check, Copy } from "@/ui";
import { copyText } from "../api/clipboard";
import { useFlag } from "../state/useFlag";

export function CopyButton({ text, title, children, tickMs = 1200 }: { text: string; title: string; children?: ReactNode; tickMs?: number }) {
  const [copied, markCopied] = useFlag(tickMs);
  return (
    <Button variant="outline" size="sm" title={title} onClick={() => void copyText(text).then((done) => done && markCopied())}>
      {copied ? <Check size={12} aria-label="Copied" /> : <Copy size={12} />}
      {children}
    </Button>
  );
}
