import type { InputHTMLAttributes, ReactNode } from "react";

interface FieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label: string;
  error?: string;
  /** Shown at the end of the label line (the "Forgot?" link). */
  aside?: ReactNode;
}

export function Field({ label, error, aside, id, ...input }: FieldProps) {
  const fieldId = id ?? `field-${input.name}`;
  return (
    <div className="field">
      <div className="field-label">
        <label htmlFor={fieldId}>{label}</label>
        {aside}
      </div>
      <input id={fieldId} className={`input${error ? " input-invalid" : ""}`} aria-invalid={error ? true : undefined} {...input} />
      {error && <p className="field-error">{error}</p>}
    </div>
  );
}

export function Alert({ kind, children }: { kind: "error" | "success"; children: ReactNode }) {
  return (
    <div role={kind === "error" ? "alert" : "status"} className={`alert alert-${kind}`}>
      {children}
    </div>
  );
}

export function Divider({ text }: { text: string }) {
  return (
    <div className="divider">
      <span>{text}</span>
    </div>
  );
}
