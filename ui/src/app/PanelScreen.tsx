import type { ReactNode } from "react";
import styles from "./PanelScreen.module.css";

/** The light full-window screen of the error and not-found pages. */
export function PanelScreen({ label, title, children, actions }: { label?: string; title: string; children: ReactNode; actions: ReactNode }) {
  return (
    <div className={styles.screen}>
      <div className={styles.card}>
        {label && <span className={styles.label}>{label}</span>}
        <h1 className={styles.title}>{title}</h1>
        <p className={styles.text}>{children}</p>
        <div className={styles.actions}>{actions}</div>
      </div>
    </div>
  );
}

/** A quiet button that reads on the light screen. */
export const panelGhostButton = styles.ghost;
