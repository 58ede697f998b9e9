// The environments manager: edits a copy of the workspace's environments taken at each opening;
// activation applies at once and is never undone by "Cancel".
import { useRef, useState } from "react";
import { KeyValueTable } from "@/features/variable-input";
import type { Environment } from "@/features/workspace";
import { Button, Check, Dialog, IconButton, Input, Plus, Trash2, X } from "@/ui";
import { activationFor, addEnvironment, deleteEnvironment, editEnvironment, environmentCount, openDraft, type EnvironmentDraft } from "../model/environmentEdits";
import styles from "./Dialogs.module.css";

export interface EnvironmentsDialogProps {
  isOpen: boolean;
  onClose(): void;
  environments: Environment[];
  activeEnvironmentId: string | null;
  onActivate(id: string | null): void;
  onSave(environments: Environment[]): void;
}

/** Mounted only while open, so every opening starts from a fresh copy. */
export function EnvironmentsDialog(props: EnvironmentsDialogProps) {
  return props.isOpen ? <OpenEnvironmentsDialog {...props} /> : null;
}

function OpenEnvironmentsDialog({ onClose, environments, activeEnvironmentId, onActivate, onSave }: EnvironmentsDialogProps) {
  const [draft, setDraft] = useState<EnvironmentDraft>(() => openDraft(environments));
  const [adding, setAdding] = useState(false);
  const [newName, setNewName] = useState("");
  const newField = useRef<HTMLInputElement>(null);
  const selected = draft.environments.find((env) => env.id === draft.selectedId) ?? null;

  const closeField = () => {
    setAdding(false);
    setNewName("");
  };
  const submitNew = () => {
    const next = addEnvironment(draft, newName, () => crypto.randomUUID());
    if (!next) return;
    setDraft(next);
    closeField();
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (open) return;
        // The dialog hears Escape first: from the new-environment field it only closes that field.
        if (adding && document.activeElement === newField.current) closeField();
        else onClose();
      }}
      width="lg"
      title={
        <span className={styles.heading}>
          Environments <span className={styles.count}>{environmentCount(draft.environments.length)}</span>
        </span>
      }
      footer={
        <div className={styles.footer}>
          <span className={styles.hint}>Click the dot next to an environment to set it as active.</span>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              onSave(draft.environments);
              onClose();
            }}
          >
            Save
          </Button>
        </div>
      }
    >
      <div className={styles.layout}>
        <nav className={styles.list} aria-label="Environment list">
          <button type="button" className={[styles.entry, activeEnvironmentId === null && styles.highlighted].filter(Boolean).join(" ")} onClick={() => onActivate(null)}>
            No Environment
          </button>
          {draft.environments.map((env) => {
            const active = env.id === activeEnvironmentId;
            return (
              <div key={env.id} className={[styles.row, env.id === draft.selectedId && styles.highlighted].filter(Boolean).join(" ")}>
                <button
                  type="button"
                  className={[styles.dot, active && styles.lit].filter(Boolean).join(" ")}
                  title={active ? "Deactivate" : "Set as active"}
                  aria-label={`${active ? "Deactivate" : "Set as active"}: ${env.name}`}
                  aria-pressed={active}
                  onClick={() => onActivate(activationFor(env.id, activeEnvironmentId))}
                />
                <button type="button" className={styles.name} onClick={() => setDraft({ ...draft, selectedId: env.id })}>
                  {env.name || "\u00a0"}
                </button>
                <IconButton
                  label="Delete environment"
                  icon={<Trash2 />}
                  size="sm"
                  variant="destructive"
                  noTooltip
                  title="Delete environment"
                  className={styles.delete}
                  onClick={() => setDraft(deleteEnvironment(draft, env.id))}
                />
              </div>
            );
          })}
          {adding ? (
            <form
              className={styles.newField}
              onSubmit={(event) => {
                event.preventDefault();
                submitNew();
              }}
            >
              <Input
                ref={newField}
                size="sm"
                autoFocus
                aria-label="Environment name"
                placeholder="Environment name"
                value={newName}
                onChange={(event) => setNewName(event.target.value)}
              />
              <IconButton type="submit" label="Add" icon={<Check />} size="sm" noTooltip />
              <IconButton label="Cancel adding" icon={<X />} size="sm" noTooltip onClick={closeField} />
            </form>
          ) : (
            <Button variant="ghost" size="sm" className={styles.add} onClick={() => setAdding(true)}>
              <Plus size={13} aria-hidden="true" />
              Add Environment
            </Button>
          )}
        </nav>
        <section className={styles.pane}>
          {selected ? (
            <>
              <label className={styles.nameLabel}>
                <span>Name</span>
                <Input value={selected.name} onChange={(event) => setDraft(editEnvironment(draft, selected.id, { name: event.target.value }))} />
                {selected.id === activeEnvironmentId && <span className={styles.badge}>Active</span>}
              </label>
              <KeyValueTable
                key={selected.id}
                title="Environment Variables"
                allowSecrets
                items={selected.variables}
                onChange={(variables) => setDraft(editEnvironment(draft, selected.id, { variables }))}
              />
            </>
          ) : (
            <p className={styles.empty}>Select an environment to edit its variables</p>
          )}
        </section>
      </div>
    </Dialog>
  );
}
