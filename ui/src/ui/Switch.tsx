import * as RadixSwitch from "@radix-ui/react-switch";
import { forwardRef } from "react";
import { ControlLabel, type ToggleControlProps } from "./ControlLabel";
import styles from "./Switch.module.css";

export interface SwitchProps extends ToggleControlProps {
  checked: boolean;
}

export const Switch = forwardRef<HTMLButtonElement, SwitchProps>(function Switch(
  { checked, onCheckedChange, label, disabled, id, className, ...aria },
  ref,
) {
  const control = (
    <RadixSwitch.Root
      ref={ref}
      id={id}
      checked={checked}
      onCheckedChange={onCheckedChange}
      disabled={disabled}
      aria-label={aria["aria-label"]}
      className={[styles.track, label ? undefined : className].filter(Boolean).join(" ")}
    >
      <RadixSwitch.Thumb className={styles.thumb} />
    </RadixSwitch.Root>
  );
  if (!label) return control;
  return (
    <ControlLabel label={label} disabled={disabled} className={className}>
      {control}
    </ControlLabel>
  );
});
