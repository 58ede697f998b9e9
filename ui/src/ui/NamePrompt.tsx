import { useEffect, useState } from "react";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { Field } from "./Field";
import styles from "./NamePrompt.module.css";

export interface NamePromptProps {
  open: boolean;
  title: string;
  defaultValue?: string;
  placeholder?: string;
  confirmText?: string;
  /** Receives the trimmed name. */
  onSubmit(name: string): void;
  onClose(): void;
}

/** Asks for a name; the field opens filled and selected, and an empty name cannot be confirmed. */
export function NamePrompt({ open, title, defaultValue = "", placeholder, confirmText = "Save", onSubmit, onClose }: NamePromptProps) {
  const [name, setName] = useState(defaultValue);

  useEffect(() => {
    if (open) setName(defaultValue);
  }, [open, defaultValue]);

  const trimmed = name.trim();
  const submit = () => {
    if (trimmed === "") return;
    onSubmit(trimmed);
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
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form="name-prompt" disabled={trimmed === ""}>
            {confirmText}
          </Button>
        </>
      }
    >
      <form
        id="name-prompt"
        className={styles.form}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <Field
          label="Name"
          value={name}
          placeholder={placeholder}
          onChange={(event) => setName(event.target.value)}
          onFocus={(event) => event.currentTarget.select()}
          autoFocus
        />
      </form>
    </Dialog>
  );
}
