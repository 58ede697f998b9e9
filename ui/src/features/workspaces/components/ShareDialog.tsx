import { useEffect, useState } from "react";
import { Button, Dialog, Input, Select } from "@/ui";
import type { Workspace } from "@/features/workspace";
import type { WorkspacesViewActions } from "../model/actions";
import { ROLE_OPTIONS, canManageMembers, initials, invitationError, isSelf, joinLink, memberKey, memberSubtitle, membersOf, roleLabel, type Member } from "../model/members";
import styles from "./ShareDialog.module.css";

export interface ShareDialogProps {
  workspace: Workspace;
  color: string;
  userId: unknown;
  actions: WorkspacesViewActions;
  onClose(): void;
}

export function ShareDialog({ workspace, color, userId, actions, onClose }: ShareDialogProps) {
  const manages = canManageMembers(workspace, userId);
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={
        <span className={styles.title}>
          <span className={styles.dot} style={{ background: color }} aria-hidden />
          Share &quot;{workspace.name}&quot;
        </span>
      }
      footer={<CopyLink workspaceId={workspace.id} />}
    >
      {manages && <InviteForm workspaceId={workspace.id} invite={actions.invite} />}
      <h3 className={styles.heading}>People with access</h3>
      <ul className={styles.people}>
        {membersOf(workspace).map((member) => (
          <MemberRow key={String(member.id)} workspaceId={workspace.id} member={member} self={isSelf(member, userId)} manages={manages} actions={actions} />
        ))}
      </ul>
    </Dialog>
  );
}

function InviteForm({ workspaceId, invite }: { workspaceId: string; invite: WorkspacesViewActions["invite"] }) {
  const [email, setEmail] = useState("");
  const [role, setRole] = useState("editor");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const submit = async () => {
    if (email.trim() === "" || sending) return;
    setSending(true);
    try {
      await invite(workspaceId, email, role);
      setEmail("");
    } catch (failure) {
      setError(invitationError(failure));
    } finally {
      setSending(false);
    }
  };
  return (
    <form
      className={styles.invite}
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className={styles.inviteRow}>
        <Input
          autoFocus
          aria-label="Email"
          type="email"
          placeholder="Add people by email..."
          value={email}
          invalid={error !== ""}
          onChange={(event) => {
            setEmail(event.target.value);
            setError("");
          }}
        />
        <Select aria-label="Role" value={role} onValueChange={setRole} options={[...ROLE_OPTIONS]} />
        <Button type="submit" disabled={email.trim() === "" || sending}>
          {sending ? "..." : "Invite"}
        </Button>
      </div>
      {error && (
        <p role="alert" className={styles.error}>
          {error}
        </p>
      )}
    </form>
  );
}

interface MemberRowProps {
  workspaceId: string;
  member: Member;
  self: boolean;
  manages: boolean;
  actions: WorkspacesViewActions;
}

function MemberRow({ workspaceId, member, self, manages, actions }: MemberRowProps) {
  const key = memberKey(member);
  const isOwner = member.role === "owner";
  // The role stays as the service has it until its answer comes: a refusal changes nothing here.
  const roleControl =
    manages && !isOwner && !self && member.status !== "requested" ? (
      <Select size="sm" aria-label={`Role of ${member.email}`} value={member.role} onValueChange={(role) => void actions.changeRole(workspaceId, key, role)} options={[...ROLE_OPTIONS]} />
    ) : (
      <span className={styles.role}>{roleLabel(member.role)}</span>
    );
  return (
    <li className={styles.person} aria-label={member.email}>
      <span className={styles.avatar} aria-hidden>
        {initials(member.email)}
      </span>
      <span className={styles.who}>
        <span className={styles.email}>
          <span className={styles.address}>{member.email}</span>
          {self && <span className={styles.you}>You</span>}
        </span>
        <span className={styles.subtitle}>{memberSubtitle(member)}</span>
      </span>
      <span className={styles.controls}>
        {member.status === "pending" && <span className={styles.badge}>Pending</span>}
        {member.status === "requested" && <span className={styles.badge}>Requested</span>}
        {manages && member.status === "requested" && (
          <>
            <Button size="sm" onClick={() => void actions.approve(workspaceId, key)}>
              Approve
            </Button>
            <Button size="sm" variant="ghost" onClick={() => void actions.removeMember(workspaceId, key)}>
              Decline
            </Button>
          </>
        )}
        {roleControl}
        {/* Leaving one's own membership is the card's "Leave Workspace", which asks first. */}
        {manages && member.status === "active" && !isOwner && !self && (
          <Button size="sm" variant="ghost" className={styles.remove} onClick={() => void actions.removeMember(workspaceId, key)}>
            Remove access
          </Button>
        )}
      </span>
    </li>
  );
}

function CopyLink({ workspaceId }: { workspaceId: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () =>
    navigator.clipboard.writeText(joinLink(workspaceId)).then(
      () => setCopied(true),
      (error) => console.error("Failed to copy the invitation link:", error),
    );
  return (
    <div className={styles.footer}>
      <span className={styles.note}>Only invited people can access</span>
      <Button variant="outline" onClick={() => void copy()}>
        {copied ? "Link Copied" : "Copy Invitation Link"}
      </Button>
    </div>
  );
}
