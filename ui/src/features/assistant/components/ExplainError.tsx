// The response viewer's "Explain error": the button in the status bar and the "AI insight" panel under it.
import { useCallback, useRef, useState } from "react";
import { IconButton, Sparkles, Spinner, X } from "@/ui";
import { assistant as pageAssistant, type Assistant } from "../api/assistant";
import styles from "./ExplainError.module.css";

/** The explanation of one response; a newer request's answer replaces an older one's. */
export function useErrorExplanation(assistant: Assistant = pageAssistant) {
  const [explanation, setExplanation] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);
  const explain = useCallback(
    async (status: number, body: string) => {
      const asked = ++latest.current;
      setLoading(true);
      const text = await assistant.explainError(status, body);
      if (asked !== latest.current) return;
      setExplanation(text);
      setLoading(false);
    },
    [assistant],
  );
  const close = useCallback(() => {
    latest.current += 1;
    setExplanation(null);
    setLoading(false);
  }, []);
  return { explanation, loading, explain, close };
}

export type ErrorExplanation = ReturnType<typeof useErrorExplanation>;

export function ExplainErrorButton({ explanation, status, body }: { explanation: ErrorExplanation; status: number; body: string }) {
  return (
    <button
      type="button"
      className={styles.explain}
      disabled={explanation.loading}
      onClick={() => void explanation.explain(status, body)}
    >
      {explanation.loading ? <Spinner /> : <Sparkles size={13} aria-hidden="true" />}
      {explanation.explanation === null ? "Explain error" : "Explain again"}
    </button>
  );
}

export function AiInsight({ explanation }: { explanation: ErrorExplanation }) {
  if (explanation.explanation === null) return null;
  return (
    <section className={styles.insight} aria-label="AI insight">
      <header className={styles.header}>
        <Sparkles size={13} aria-hidden="true" />
        <span className={styles.heading}>AI insight</span>
        <span className={styles.spacer} />
        <IconButton size="sm" label="×" icon={<X size={14} />} onClick={explanation.close} />
      </header>
      <p className={styles.text}>{explanation.explanation}</p>
    </section>
  );
}
