// Who may do what with a workspace's members, and how members are named on screen. The service
// decides in the end: these rules only choose which controls are offered.
import { WORKSPACE_COLORS, type Workspace } from "@/features/workspace";

export interface Member {
  id: string | number;
  userId?: number | null;
  workspaceId?: string | number | null;
  email: string;
  role: string;
  status: string;
  name?: string | null;
}

export const ROLE_OPTIONS = [
  { value: "editor", label: "Editor" },
  { value: "viewer", label: "Viewer" },
] as const;

const ROLE_LABELS: Record<string, string> = { owner: "Owner", admin: "Admin", editor: "Editor", viewer: "Viewer" };

export const roleLabel = (role: string) => ROLE_LABELS[role] ?? role;

export const membersOf = (workspace: Workspace) => (workspace.members ?? []) as Member[];

/** The value that names a member in the member endpoints. */
export const memberKey = (member: Member) => member.userId ?? member.id;

/** The signed-in user's id is compared as a number with the members' user ids. */
export const isSelf = (member: Member, userId: unknown) => member.userId != null && member.userId === Number(userId);

/** "owner", or no status at all (the guest store's and older records), is the workspace's owner. */
export const ownsWorkspace = (workspace: Workspace) => workspace.membershipStatus === "owner" || !workspace.membershipStatus;

export const isInvitation = (workspace: Workspace) => workspace.membershipStatus === "pending";

/** Owners and active admins manage members; everybody else only sees them. */
export function canManageMembers(workspace: Workspace, userId: unknown): boolean {
  if (isInvitation(workspace)) return false;
  if (ownsWorkspace(workspace)) return true;
  const self = membersOf(workspace).find((member) => isSelf(member, userId));
  return self?.status === "active" && (self.role === "owner" || self.role === "admin");
}

/** The line under a member's address. */
export function memberSubtitle(member: Member): string {
  if (member.status === "pending") return "Invited";
  if (member.status === "requested") return "Requested to Join";
  return member.name || "Member";
}

export const initials = (email: string) => email.slice(0, 2).toUpperCase();

export const cardColor = (workspace: Workspace, position: number) => workspace.color || WORKSPACE_COLORS[position % WORKSPACE_COLORS.length];

/** A failure's text for the share dialog: one pair of surrounding double quotes removed (a JSON string body). */
export function invitationError(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  if (!message) return "Failed to invite member.";
  return message.length >= 2 && message.startsWith('"') && message.endsWith('"') ? message.slice(1, -1) : message;
}

// The product's web site, where a join link leads.
const SITE = "https://quorvelin.app";

export const joinLink = (workspaceId: string) => `${SITE}/w/${encodeURIComponent(workspaceId)}/join`;
