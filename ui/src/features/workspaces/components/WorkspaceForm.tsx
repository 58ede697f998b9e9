import { useState } from "react";
import { Button, Dialog, Field } from "@/ui";

export interface WorkspaceFormProps {
  /** Absent: the form creates a workspace. */
  editing?: { name: string; description: string };
  onSubmit(name: string, description: string): void;
  onClose(): void;
}

/** Mounted at each opening, so it starts from the workspace (or blank) every time. */
export function WorkspaceForm({ editing, onSubmit, onClose }: WorkspaceFormProps) {
  const [name, setName] = useState(editing?.name ?? "");
  const [description, setDescription] = useState(editing?.description ?? "");
  const blank = name.trim() === "";
  const submit = () => {
    if (blank) return;
    onSubmit(name, description);
    onClose();
  };
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={editing ? "Edit Workspace" : "Create New Workspace"}
      width="sm"
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form="workspace-form" disabled={blank}>
            {editing ? "Save Changes" : "Create Workspace"}
          </Button>
        </>
      }
    >
      <form
        id="workspace-form"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <Field label="Workspace Name" name="workspace-name" autoFocus placeholder="e.g. Personal Projects" value={name} onChange={(e) => setName(e.target.value)} />
        <Field
          label="Description (Optional)"
          name="workspace-description"
          placeholder="What's this workspace for?"
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
      </form>
    </Dialog>
  );
}
