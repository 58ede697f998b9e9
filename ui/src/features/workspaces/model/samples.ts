// Sample workspaces for the gallery and the component tests.
import { normalizeWorkspace, type Workspace } from "@/features/workspace";
import type { Member } from "./members";

export const SELF_ID = 7;

export const member = (userId: number | null, email: string, role: string, status = "active", name = ""): Member => ({
  id: `m-${email}`,
  userId,
  workspaceId: "team",
  email,
  role,
  status,
  name,
});

export const sampleWorkspace = (id: string, membershipStatus: string, members: Member[] = [], extra: Partial<Workspace> = {}): Workspace =>
  normalizeWorkspace({ id, name: id.charAt(0).toUpperCase() + id.slice(1), description: "", lastModified: 0, membershipStatus, members, ...extra });

export const SAMPLE_WORKSPACES: Workspace[] = [
  sampleWorkspace(
    "team",
    "owner",
    [
      member(SELF_ID, "ana@example.test", "owner", "active", "Ana"),
      member(8, "bea@example.test", "editor", "active", "Bea"),
      member(null, "cy@example.test", "viewer", "pending"),
      member(9, "dan@example.test", "editor", "requested", "Dan"),
      member(10, "eve@example.test", "viewer", "active", "Eve"),
    ],
    { description: "Shared APIs of the platform team", color: "#10b981" },
  ),
  sampleWorkspace("personal", "owner"),
  sampleWorkspace("partners", "member", [member(1, "owner@example.test", "owner"), member(SELF_ID, "ana@example.test", "viewer")]),
  sampleWorkspace("invited", "pending", [], { description: "" }),
];
