// The workspace's global variables, edited on a copy taken at each opening.
import { useState } from "react";
import { KeyValueTable, type KeyValueRow } from "@/features/variable-input";
import type { KeyValuePair } from "@/features/workspace";
import { Button, Dialog } from "@/ui";
import styles from "./Dialogs.module.css";

export interface GlobalVariablesDialogProps {
  isOpen: boolean;
  onClose(): void;
  variables: KeyValuePair[];
  onSave(variables: KeyValuePair[]): void;
}

export function GlobalVariablesDialog(props: GlobalVariablesDialogProps) {
  return props.isOpen ? <OpenGlobalVariablesDialog {...props} /> : null;
}

function OpenGlobalVariablesDialog({ onClose, variables, onSave }: GlobalVariablesDialogProps) {
  const [draft, setDraft] = useState<KeyValueRow[]>(() => variables.map((row) => ({ ...row })));
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      width="lg"
      title="Global Variables"
      description="Available in all requests across this workspace"
      footer={
        <div className={styles.footer}>
          <span className={styles.hint}>Global variables have the lowest priority — overridden by environment and folder variables.</span>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              onSave(draft);
              onClose();
            }}
          >
            Save
          </Button>
        </div>
      }
    >
      <KeyValueTable title="Global Variables" allowSecrets items={draft} onChange={setDraft} />
    </Dialog>
  );
}
