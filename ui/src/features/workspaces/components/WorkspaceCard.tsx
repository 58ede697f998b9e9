import type { ReactNode } from "react";
import { Button, Clock, Folder, Tooltip } from "@/ui";
import type { Workspace } from "@/features/workspace";
import { initials, isInvitation, membersOf, ownsWorkspace } from "../model/members";
import styles from "./WorkspacesView.module.css";

const SHOWN_AVATARS = 4;

export interface WorkspaceCardProps {
  workspace: Workspace;
  color: string;
  active: boolean;
  /** Only while more than one workspace is listed. */
  deletable: boolean;
  /** Share is offered to those who manage members. */
  shareable: boolean;
  onSelect(): void;
  onAccept(): void;
  onDecline(): void;
  onShare(): void;
  onEdit(): void;
  onDelete(): void;
  onLeave(): void;
}

export function WorkspaceCard(props: WorkspaceCardProps) {
  const { workspace, color, active } = props;
  if (isInvitation(workspace)) {
    return (
      <article className={`${styles.card} ${styles.invitation}`} aria-label={workspace.name}>
        <CardHead color={color} name={workspace.name} badge={<span className={styles.inviteBadge}>Invitation</span>} />
        <p className={styles.description}>{workspace.description || "You have been invited to join this workspace."}</p>
        <div className={styles.actions}>
          <Button size="sm" onClick={props.onAccept}>
            Accept
          </Button>
          <Button size="sm" variant="ghost" onClick={props.onDecline}>
            Decline
          </Button>
        </div>
      </article>
    );
  }
  const members = membersOf(workspace);
  // The buttons are inside the card: their clicks must not select it.
  const act = (run: () => void) => (event: React.MouseEvent) => {
    event.stopPropagation();
    run();
  };
  return (
    <article
      className={`${styles.card} ${styles.selectable} ${active ? styles.active : ""}`}
      aria-label={workspace.name}
      aria-current={active || undefined}
      role="button"
      tabIndex={0}
      onClick={props.onSelect}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          props.onSelect();
        }
      }}
    >
      <CardHead color={color} name={workspace.name} badge={active && <span className={styles.activeBadge}>Active</span>} />
      <p className={styles.description}>{workspace.description || "No description provided."}</p>
      <div className={styles.meta}>
        {members.length === 0 ? (
          <span className={styles.private}>Private workspace</span>
        ) : (
          <span className={styles.avatars}>
            {members.slice(0, SHOWN_AVATARS).map((member) => (
              <Tooltip key={String(member.id)} content={member.email}>
                <span className={styles.avatar}>{initials(member.email)}</span>
              </Tooltip>
            ))}
            {members.length > SHOWN_AVATARS && <span className={styles.more}>+{members.length - SHOWN_AVATARS}</span>}
          </span>
        )}
        <span className={styles.counts}>
          <Tooltip content="Collections">
            <span className={styles.count}>
              <Folder size={12} /> {workspace.collections.length}
            </span>
          </Tooltip>
          <Tooltip content="History Items">
            <span className={styles.count}>
              <Clock size={12} /> {workspace.history.length}
            </span>
          </Tooltip>
        </span>
      </div>
      <div className={styles.actions}>
        {props.shareable && (
          <Button size="sm" variant="outline" onClick={act(props.onShare)}>
            Share
          </Button>
        )}
        {ownsWorkspace(workspace) ? (
          <>
            <Button size="sm" variant="ghost" onClick={act(props.onEdit)}>
              Edit
            </Button>
            {props.deletable && (
              <Button size="sm" variant="ghost" className={styles.danger} onClick={act(props.onDelete)}>
                Delete
              </Button>
            )}
          </>
        ) : (
          <Button size="sm" variant="ghost" className={styles.danger} onClick={act(props.onLeave)}>
            Leave Workspace
          </Button>
        )}
      </div>
    </article>
  );
}

function CardHead({ color, name, badge }: { color: string; name: string; badge: ReactNode }) {
  return (
    <header className={styles.cardHead}>
      <span className={styles.square} style={{ background: color }} aria-hidden>
        {name.charAt(0).toUpperCase()}
      </span>
      <h3 className={styles.name}>{name}</h3>
      {badge}
    </header>
  );
}
