// The members page's workspace: the active one when the service still has it, else the first.
import { readActiveWorkspaceId, type Workspace, type WorkspaceService } from "@/features/workspace";
import type { Member } from "./members";

export async function membersPageWorkspace(service: WorkspaceService, storage: Pick<Storage, "getItem" | "setItem" | "removeItem">): Promise<Workspace | null> {
  const storedId = readActiveWorkspaceId(storage);
  const stored = storedId ? await service.getById(storedId).catch(() => null) : null;
  return stored ?? (await service.getAll())[0] ?? null;
}

/** Active members first, each group in the service's order. */
export const activeFirst = (members: Member[]) => [...members.filter((m) => m.status === "active"), ...members.filter((m) => m.status !== "active")];

export const isEmail = (text: string) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text);
