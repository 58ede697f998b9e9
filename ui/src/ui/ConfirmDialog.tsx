import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { Info, TriangleAlert } from "./icons";
import styles from "./ConfirmDialog.module.css";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmText?: string;
  cancelText?: string;
  /** "danger" shows a red warning mark and a red confirm button; "info" a blue information mark. */
  variant?: "danger" | "info";
  /** An alert has no Cancel. */
  hideCancel?: boolean;
  onConfirm(): void;
  onClose(): void;
}

/** Asks before an action: confirming runs it and closes; Cancel and the close mark only close. */
export function ConfirmDialog({ open, title, message, confirmText = "Confirm", cancelText = "Cancel", variant = "danger", hideCancel, onConfirm, onClose }: ConfirmDialogProps) {
  const confirm = () => {
    onConfirm();
    onClose();
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title={title}
      width="sm"
      footer={
        <>
          {!hideCancel && (
            <Button variant="ghost" onClick={onClose}>
              {cancelText}
            </Button>
          )}
          <Button variant={variant === "danger" ? "destructive" : "default"} onClick={confirm} autoFocus>
            {confirmText}
          </Button>
        </>
      }
    >
      <p className={styles.message}>
        <span className={`${styles.mark} ${styles[variant]}`} aria-hidden>
          {variant === "danger" ? <TriangleAlert size={16} /> : <Info size={16} />}
        </span>
        <span className={styles.text}>{message}</span>
      </p>
    </Dialog>
  );
}

export interface AlertDialogProps {
  open: boolean;
  title: string;
  message: string;
  onClose(): void;
}

/** The confirmation dialog without Cancel: an information with "OK". */
export function AlertDialog({ open, title, message, onClose }: AlertDialogProps) {
  return <ConfirmDialog open={open} title={title} message={message} variant="info" confirmText="OK" hideCancel onConfirm={() => {}} onClose={onClose} />;
}
