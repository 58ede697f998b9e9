import { useState } from "react";
import { Button, ConfirmDialog, Plus } from "@/ui";
import { useAuth } from "@/features/auth";
import type { WorkspacesViewProps } from "../model/actions";
import { canManageMembers, cardColor } from "../model/members";
import { ShareDialog } from "./ShareDialog";
import { WorkspaceCard } from "./WorkspaceCard";
import { WorkspaceForm } from "./WorkspaceForm";
import styles from "./WorkspacesView.module.css";

type Form = { kind: "create" } | { kind: "edit"; id: string; name: string; description: string };
type Confirm = { kind: "delete" | "leave"; id: string; name: string };

/** The Workspaces view for the signed-in user or the guest. */
export function WorkspacesView(props: WorkspacesViewProps) {
  const { user, isGuest } = useAuth();
  return <WorkspacesScreen {...props} userId={user?.id} guest={isGuest} />;
}

export interface WorkspacesScreenProps extends WorkspacesViewProps {
  userId: unknown;
  /** A guest's workspaces are kept on this machine: there is nobody to share them with. */
  guest?: boolean;
}

/** One card per workspace, the form, the share dialog and the confirmations. */
export function WorkspacesScreen({ workspaces, activeWorkspaceId, actions, userId, guest = false }: WorkspacesScreenProps) {
  const [form, setForm] = useState<Form | null>(null);
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  // By id, so the dialog follows the list as it changes.
  const [sharedId, setSharedId] = useState<string | null>(null);
  const sharedIndex = workspaces.findIndex((w) => w.id === sharedId);

  return (
    <section className={styles.view} aria-labelledby="workspaces-heading">
      <header className={styles.header}>
        <div>
          <h1 id="workspaces-heading" className={styles.heading}>
            Workspaces
          </h1>
          <p className={styles.lead}>Manage your collections and environments in isolated workspaces. Switch context instantly without losing focus.</p>
        </div>
        <Button onClick={() => setForm({ kind: "create" })}>
          <Plus size={14} /> New Workspace
        </Button>
      </header>
      <div className={styles.grid}>
        {workspaces.map((workspace, position) => (
          <WorkspaceCard
            key={workspace.id}
            workspace={workspace}
            color={cardColor(workspace, position)}
            active={workspace.id === activeWorkspaceId}
            deletable={workspaces.length > 1}
            shareable={!guest && canManageMembers(workspace, userId)}
            onSelect={() => actions.select(workspace.id)}
            onAccept={() => void actions.acceptInvite(workspace.id)}
            onDecline={() => void actions.declineInvite(workspace.id)}
            onShare={() => setSharedId(workspace.id)}
            onEdit={() => setForm({ kind: "edit", id: workspace.id, name: workspace.name, description: workspace.description })}
            onDelete={() => setConfirm({ kind: "delete", id: workspace.id, name: workspace.name })}
            onLeave={() => setConfirm({ kind: "leave", id: workspace.id, name: workspace.name })}
          />
        ))}
        <button type="button" className={styles.createTile} onClick={() => setForm({ kind: "create" })}>
          <Plus size={20} />
          Create Workspace
        </button>
      </div>
      {form && (
        <WorkspaceForm
          editing={form.kind === "edit" ? form : undefined}
          onSubmit={(name, description) => void (form.kind === "edit" ? actions.update(form.id, name, description) : actions.create(name, description))}
          onClose={() => setForm(null)}
        />
      )}
      {sharedIndex >= 0 && (
        <ShareDialog workspace={workspaces[sharedIndex]} color={cardColor(workspaces[sharedIndex], sharedIndex)} userId={userId} actions={actions} onClose={() => setSharedId(null)} />
      )}
      <ConfirmDialog
        open={confirm !== null}
        title={confirm?.kind === "leave" ? "Leave Workspace" : "Delete Workspace"}
        message={
          confirm?.kind === "leave"
            ? `Are you sure you want to leave "${confirm.name}"? You will lose access to all collections and history.`
            : "Are you sure you want to delete this workspace? This action cannot be undone and will delete all collections inside."
        }
        confirmText={confirm?.kind === "leave" ? "Leave" : "Delete"}
        variant="danger"
        onConfirm={() => confirm && void (confirm.kind === "leave" ? actions.leave(confirm.id) : actions.remove(confirm.id))}
        onClose={() => setConfirm(null)}
      />
    </section>
  );
}
