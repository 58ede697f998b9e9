// A labelled control with an optional help line under it.
import { useId, type ReactNode } from "react";
import styles from "./panes.module.css";

export function FieldRow({ label, help, children }: { label: string; help?: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className={styles.field}>
      <label htmlFor={id} className={styles.label}>
        {label}
      </label>
      {children(id)}
      {help && <p className={styles.help}>{help}</p>}
    </div>
  );
}
