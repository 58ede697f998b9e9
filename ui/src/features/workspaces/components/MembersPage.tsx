import { useCallback, useEffect, useState } from "react";
import { Link } from "react-router-dom";
import { apiRequest, useAuth } from "@/features/auth";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";
import { CloudWorkspaceService, type Workspace, type WorkspaceService } from "@/features/workspace";
import { ArrowLeft, Button, Input, Select, Spinner, Trash2, IconButton } from "@/ui";
import { ROLE_OPTIONS, canManageMembers, isSelf, memberKey, roleLabel, type Member } from "../model/members";
import { activeFirst, isEmail, membersPageWorkspace } from "../model/membersPage";
import styles from "./MembersPage.module.css";

// A role outside the offered ones (the owner's) is still shown as the member's.
const roleOptionsFor = (role: string) => (ROLE_OPTIONS.some((o) => o.value === role) ? [...ROLE_OPTIONS] : [{ value: role, label: roleLabel(role) }, ...ROLE_OPTIONS]);

type Load = { state: "loading" } | { state: "none" } | { state: "failed" } | { state: "ready"; workspace: Workspace; members: Member[] };

/** The members page of the signed-in user, always against the cloud service. */
export function MembersPage() {
  const [service] = useState(() => new CloudWorkspaceService(apiRequest));
  return <MembersScreen service={service} storage={window.localStorage} userId={useAuth().user?.id} confirm={(text) => window.confirm(text)} />;
}

export interface MembersScreenProps {
  service: WorkspaceService;
  storage: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  userId: unknown;
  confirm(text: string): boolean;
}

export function MembersScreen({ service, storage, userId, confirm }: MembersScreenProps) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [success, setSuccess] = useState("");
  const [error, setError] = useState("");

  const reload = useCallback(async () => {
    try {
      const workspace = await membersPageWorkspace(service, storage);
      if (!workspace) return setLoad({ state: "none" });
      setLoad({ state: "ready", workspace, members: (await service.getMembers(workspace.id)) as Member[] });
    } catch (failure) {
      console.error("Failed to load members:", failure);
      setLoad({ state: "failed" });
    }
  }, [service, storage]);
  useEffect(() => void reload(), [reload]);

  const run = async (work: () => Promise<void>, done: string, failed: string) => {
    try {
      await work();
      setSuccess(done);
      setError("");
      await reload();
    } catch (failure) {
      console.error(failed, failure);
      setError(failed);
    }
  };

  const workspace = load.state === "ready" ? load.workspace : null;
  // Only owners and admins are offered the controls; the service still decides each change.
  const manages = load.state === "ready" && canManageMembers({ ...load.workspace, members: load.members }, userId);
  // Like the account pages: the background moves the frameless window, the window buttons sit top right.
  return (
    <div className={`${styles.frame} app-region-drag`} onMouseDown={onDragRegionMouseDown}>
      <div className={styles.windowControls}>
        <WindowControls />
      </div>
      <main className={`${styles.page} app-region-no-drag`}>
        <header className={styles.header}>
          <Link to="/" className={styles.back}>
            <ArrowLeft size={14} /> Back
          </Link>
          <h1 className={styles.title}>Workspace Members</h1>
          {/* Loading ends with the outcome, a failed one too. */}
          <span className={styles.workspace}>{workspace?.name ?? (load.state === "loading" ? "Loading..." : "")}</span>
        </header>
        {success && <p className={styles.success}>{success}</p>}
        {error && (
          <p role="alert" className={styles.error}>
            {error}
          </p>
        )}
        {load.state === "none" && <p className={styles.empty}>No workspace found.</p>}
        {load.state === "failed" && <p className={styles.empty}>Error loading members.</p>}
        {workspace && (
          <>
            {manages && <InviteForm onInvite={(email, role) => run(() => service.inviteMember(workspace.id, email, role), `Invite sent to ${email}`, "Failed to send invite.")} />}
            <section className={styles.list}>
              <h2 className={styles.heading}>Members List ({load.state === "ready" ? load.members.length : 0})</h2>
              {load.state === "ready" && load.members.length === 0 && <p className={styles.empty}>No members found.</p>}
              <ul className={styles.rows}>
                {load.state === "ready" &&
                  activeFirst(load.members).map((member) => {
                    const key = memberKey(member);
                    return (
                      <li key={String(member.id)} className={styles.row} aria-label={member.email}>
                        <span className={styles.circle} aria-hidden>
                          {(member.name || member.email).charAt(0).toUpperCase()}
                        </span>
                        <span className={styles.who}>
                          <span className={styles.name}>
                            {member.name || member.email}
                            {isSelf(member, userId) && <span className={styles.you}>You</span>}
                          </span>
                          <span className={styles.email}>{member.email}</span>
                        </span>
                        <span className={styles.status}>{member.status === "active" ? "Active" : member.status === "requested" ? "Requested" : "Pending"}</span>
                        {manages && member.status === "requested" && (
                          <Button size="sm" onClick={() => void run(() => service.updateMember(workspace.id, key, { status: "active" }), "Member approved!", "Error approving member.")}>
                            Approve
                          </Button>
                        )}
                        {manages ? (
                          <>
                        <Select
                          size="sm"
                          aria-label={`Role of ${member.email}`}
                          value={member.role}
                          options={roleOptionsFor(member.role)}
                          onValueChange={(role) => void run(() => service.updateMember(workspace.id, key, { role }), "Role updated.", "Error updating role.")}
                        />
                        <IconButton
                          label="Remove"
                          icon={<Trash2 />}
                          size="sm"
                          onClick={() => confirm("Remove member from workspace?") && void run(() => service.removeMember(workspace.id, key), "Member removed.", "Error removing member.")}
                        />
                          </>
                        ) : (
                          <span className={styles.status}>{roleLabel(member.role)}</span>
                        )}
                      </li>
                    );
                  })}
              </ul>
            </section>
          </>
        )}
        {load.state === "loading" && <Spinner />}
      </main>
    </div>
  );
}

function InviteForm({ onInvite }: { onInvite(email: string, role: string): Promise<void> }) {
  const [email, setEmail] = useState("");
  const [role, setRole] = useState("editor");
  const [invalid, setInvalid] = useState(false);
  const [sending, setSending] = useState(false);
  return (
    <form
      className={styles.invite}
      onSubmit={async (event) => {
        event.preventDefault();
        if (!isEmail(email)) return setInvalid(true);
        setSending(true);
        await onInvite(email, role);
        setSending(false);
        setEmail("");
        setRole("editor");
      }}
    >
      <h2 className={styles.heading}>Invite new member</h2>
      <div className={styles.inviteRow}>
        <Input
          aria-label="User email"
          placeholder="User email"
          value={email}
          invalid={invalid}
          onChange={(event) => {
            setEmail(event.target.value);
            setInvalid(false);
          }}
        />
        <Select aria-label="Role" value={role} onValueChange={setRole} options={[...ROLE_OPTIONS]} />
        <Button type="submit" disabled={sending}>
          {sending ? <Spinner /> : "Invite"}
        </Button>
      </div>
      {invalid && <p className={styles.error}>Invalid email</p>}
    </form>
  );
}
