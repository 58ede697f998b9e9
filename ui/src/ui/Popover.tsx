import * as RadixPopover from "@radix-ui/react-popover";
import type { ReactElement, ReactNode } from "react";
import styles from "./Popover.module.css";

interface PopoverProps {
  /** The element that opens the pop-over; omit it and pass `anchor` to place it by another element. */
  trigger?: ReactElement;
  /** Placed against this element without making it a trigger (a text field's mark, say). */
  anchor?: ReactElement;
  children: ReactNode;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  side?: "top" | "right" | "bottom" | "left";
  align?: "start" | "center" | "end";
  "aria-label"?: string;
  className?: string;
}

/** Floating panel; Escape or a click outside closes it, focus returns to the trigger. */
export function Popover({ trigger, anchor, children, open, onOpenChange, side = "bottom", align = "start", className, ...aria }: PopoverProps) {
  return (
    <RadixPopover.Root open={open} onOpenChange={onOpenChange}>
      {trigger && <RadixPopover.Trigger asChild>{trigger}</RadixPopover.Trigger>}
      {anchor && <RadixPopover.Anchor asChild>{anchor}</RadixPopover.Anchor>}
      <RadixPopover.Portal>
        <RadixPopover.Content
          side={side}
          align={align}
          sideOffset={6}
          aria-label={aria["aria-label"]}
          className={[styles.content, className].filter(Boolean).join(" ")}
        >
          {children}
        </RadixPopover.Content>
      </RadixPopover.Portal>
    </RadixPopover.Root>
  );
}
