import { forwardRef, type InputHTMLAttributes } from "react";
import styles from "./Input.module.css";

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "size"> {
  /** Marks the value as wrong: a red border and aria-invalid. */
  invalid?: boolean;
  size?: "sm" | "md";
}

export const Input = forwardRef<HTMLInputElement, InputProps>(function Input(
  { invalid, size = "md", className, type, ...rest },
  ref,
) {
  return (
    <input
      ref={ref}
      type={type ?? "text"}
      aria-invalid={invalid || undefined}
      className={[styles.input, styles[size], invalid && styles.invalid, className].filter(Boolean).join(" ")}
      {...rest}
    />
  );
});
