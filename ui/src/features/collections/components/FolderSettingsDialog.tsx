// A folder's name and variables. The fields are filled afresh from the folder each time it opens;
// closing without saving drops the edits.
import { useState } from "react";
import { KeyValueTable, type KeyValueRow } from "@/features/variable-input";
import type { FolderNode, KeyValuePair } from "@/features/workspace";
import { Button, Dialog, Field } from "@/ui";
import styles from "./FolderSettingsDialog.module.css";

export interface FolderSettingsDialogProps {
  /** The folder being edited; the dialog is closed without one. */
  folder: FolderNode | null;
  onSave(id: string, name: string, variables: KeyValuePair[]): void;
  onClose(): void;
}

export function FolderSettingsDialog({ folder, onSave, onClose }: FolderSettingsDialogProps) {
  return (
    <Dialog open={folder !== null} onOpenChange={(open) => !open && onClose()} title="Folder Settings" width="lg">
      {/* Keyed by the folder, so every opening starts from the folder's own values. */}
      {folder && <FolderSettingsForm key={folder.id} folder={folder} onSave={onSave} onClose={onClose} />}
    </Dialog>
  );
}

function FolderSettingsForm({ folder, onSave, onClose }: { folder: FolderNode } & Omit<FolderSettingsDialogProps, "folder">) {
  const [name, setName] = useState(folder.name);
  const [variables, setVariables] = useState<KeyValueRow[]>(() => structuredClone(folder.variables ?? []));
  const save = () => {
    onSave(folder.id, name, variables.map(({ file: _file, ...row }) => row));
    onClose();
  };
  return (
    <div className={styles.form}>
      <Field label="Folder Name" value={name} placeholder="Enter folder name..." onChange={(event) => setName(event.target.value)} />
      <section className={styles.variables}>
        <h3 className={styles.heading}>Variables</h3>
        <p className={styles.note}>
          Define variables here to use in requests within this folder. Reference them using <code>{"{{variableName}}"}</code>.
        </p>
        <KeyValueTable title="Folder Variables" items={variables} onChange={setVariables} />
      </section>
      <footer className={styles.footer}>
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={save}>Save Changes</Button>
      </footer>
    </div>
  );
}
