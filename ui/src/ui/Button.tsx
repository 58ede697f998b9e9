import { Slot } from "@radix-ui/react-slot";
import { forwardRef, type ButtonHTMLAttributes } from "react";
import styles from "./Button.module.css";

export type ButtonVariant = "default" | "destructive" | "outline" | "secondary" | "ghost" | "link";
export type ButtonSize = "sm" | "md" | "lg";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Stretch to the width of the container. */
  block?: boolean;
  /** Lend the button's look to the single child (a link, say) instead of drawing a button. */
  asChild?: boolean;
}

export function buttonClass(variant: ButtonVariant = "default", size: ButtonSize = "md", block = false, extra?: string): string {
  return [styles.button, styles[variant], styles[size], block && styles.block, extra].filter(Boolean).join(" ");
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant, size, block, asChild, className, type, ...rest },
  ref,
) {
  const classes = buttonClass(variant, size, block, className);
  if (asChild) return <Slot ref={ref} className={classes} {...rest} />;
  return <button ref={ref} type={type ?? "button"} className={classes} {...rest} />;
});
