import * as RadixCheckbox from "@radix-ui/react-checkbox";
import { Check, Minus } from "lucide-react";
import { forwardRef } from "react";
import { ControlLabel, type ToggleControlProps } from "./ControlLabel";
import styles from "./Checkbox.module.css";

export interface CheckboxProps extends ToggleControlProps {
  checked: boolean | "indeterminate";
}

export const Checkbox = forwardRef<HTMLButtonElement, CheckboxProps>(function Checkbox(
  { checked, onCheckedChange, label, disabled, id, className, ...aria },
  ref,
) {
  const box = (
    <RadixCheckbox.Root
      ref={ref}
      id={id}
      checked={checked}
      onCheckedChange={(next) => onCheckedChange(next === true)}
      disabled={disabled}
      aria-label={aria["aria-label"]}
      className={[styles.box, label ? undefined : className].filter(Boolean).join(" ")}
    >
      <RadixCheckbox.Indicator className={styles.indicator}>
        {checked === "indeterminate" ? <Minus size={12} strokeWidth={3} /> : <Check size={12} strokeWidth={3} />}
      </RadixCheckbox.Indicator>
    </RadixCheckbox.Root>
  );
  if (!label) return box;
  return (
    <ControlLabel label={label} disabled={disabled} className={className}>
      {box}
    </ControlLabel>
  );
});
