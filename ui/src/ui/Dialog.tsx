import * as RadixDialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { IconButton } from "./IconButton";
import styles from "./Dialog.module.css";

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** The action buttons, laid out at the bottom right. */
  footer?: ReactNode;
  width?: "sm" | "md" | "lg";
  /** The panel's own class, in place of `width`: for a width of its own. */
  className?: string;
  /** The background is blurred as well as dimmed. */
  blurBackdrop?: boolean;
}

export interface DialogFrameProps {
  open?: boolean;
  /** Asked to close: by Escape or a click outside, unless `closeByButtonOnly`. */
  onClose: () => void;
  /** The panel's own size and padding; the frame gives its place, surface and border. */
  className?: string;
  /** Only the dialog's own close control closes it: Escape and clicks outside do nothing. */
  closeByButtonOnly?: boolean;
  /** Set when a `RadixDialog.Description` inside describes it; otherwise no stale id is read out. */
  described?: boolean;
  blurBackdrop?: boolean;
  children: ReactNode;
}

/**
 * A bare modal panel for dialogs that lay out their own header: focus stays inside while it is
 * open and goes back, when it closes, to whatever had it before. Title it with `DialogTitle`.
 */
export function DialogFrame({ open = true, onClose, className, closeByButtonOnly = false, described = false, blurBackdrop = false, children }: DialogFrameProps) {
  // Opened from state rather than by a trigger of its own, the dialog gives focus back to what
  // had it before. Noted while rendering the opening, before any field inside takes focus.
  const [returnFocusTo, setReturnFocusTo] = useState<HTMLElement | null>(null);
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setReturnFocusTo(document.activeElement instanceof HTMLElement ? document.activeElement : null);
  }
  const keepOpen = (event: Event) => event.preventDefault();
  return (
    <RadixDialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className={[styles.overlay, blurBackdrop && styles.blurred].filter(Boolean).join(" ")} />
        <RadixDialog.Content
          className={[styles.content, className].filter(Boolean).join(" ")}
          onCloseAutoFocus={(event) => {
            event.preventDefault();
            returnFocusTo?.focus();
          }}
          {...(described ? {} : { "aria-describedby": undefined })}
          {...(closeByButtonOnly ? { onPointerDownOutside: keepOpen, onEscapeKeyDown: keepOpen } : {})}
        >
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/** The accessible name of a `DialogFrame`. */
export const DialogTitle = RadixDialog.Title;

/** A modal dialog: title, description, body and footer actions, and a close button. */
export function Dialog({ open, onOpenChange, title, description, children, footer, width = "md", className, blurBackdrop }: DialogProps) {
  return (
    <DialogFrame
      open={open}
      onClose={() => onOpenChange(false)}
      className={[styles.laidOut, className ?? styles[width]].join(" ")}
      described={Boolean(description)}
      blurBackdrop={blurBackdrop}
    >
      <RadixDialog.Title className={styles.title}>{title}</RadixDialog.Title>
      {description && <RadixDialog.Description className={styles.description}>{description}</RadixDialog.Description>}
      {children && <div className={styles.body}>{children}</div>}
      {footer && <footer className={styles.footer}>{footer}</footer>}
      {/* Last in the tab order, so that opening focuses the first field rather than this. */}
      <RadixDialog.Close asChild>
        <IconButton label="Close" icon={<X />} size="sm" noTooltip className={styles.close} />
      </RadixDialog.Close>
    </DialogFrame>
  );
}
