import { useId, type ReactNode } from "react";
import { Input, type InputProps } from "./Input";
import styles from "./Field.module.css";

interface FieldProps extends Omit<InputProps, "invalid"> {
  label: string;
  error?: string;
  /** Shown at the end of the label line (the "Forgot?" link). */
  aside?: ReactNode;
}

/** A labelled text input with its error line. */
export function Field({ label, error, aside, id, ...input }: FieldProps) {
  const ownId = useId();
  const fieldId = id ?? (input.name ? `field-${input.name}` : ownId);
  const errorId = `${fieldId}-error`;
  return (
    <div className={styles.field}>
      <div className={styles.label}>
        <label htmlFor={fieldId}>{label}</label>
        {aside}
      </div>
      <Input id={fieldId} invalid={Boolean(error)} aria-describedby={error ? errorId : undefined} {...input} />
      {error && (
        <p id={errorId} className={styles.message}>
          {error}
        </p>
      )}
    </div>
  );
}

export function Alert({ kind, children }: { kind: "error" | "success"; children: ReactNode }) {
  return (
    <div role={kind === "error" ? "alert" : "status"} className={`${styles.alert} ${styles[kind]}`}>
      {children}
    </div>
  );
}

/** A rule across a form with a word in the middle ("or"). */
export function Divider({ text }: { text: string }) {
  return (
    <div className={styles.divider}>
      <span>{text}</span>
    </div>
  );
}
