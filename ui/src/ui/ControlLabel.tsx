import type { ReactNode } from "react";
import styles from "./ControlLabel.module.css";

/** What a small on/off control takes besides its value. */
export interface ToggleControlProps {
  onCheckedChange: (checked: boolean) => void;
  /** Visible label; without one, give aria-label. */
  label?: ReactNode;
  "aria-label"?: string;
  disabled?: boolean;
  id?: string;
  className?: string;
}

/** Wraps a small control (checkbox, switch) and its visible text in one clickable label. */
export function ControlLabel({ label, disabled, className, children }: { label: ReactNode; disabled?: boolean; className?: string; children: ReactNode }) {
  return (
    <label className={[styles.label, disabled && styles.disabled, className].filter(Boolean).join(" ")}>
      {children}
      <span>{label}</span>
    </label>
  );
}
