// The guest's workspaces: one local-storage key holding every workspace, rewritten whole on each write.
import { newWorkspace, normalizeWorkspace, platformMakers, type Makers } from "../model/defaults";
import type { Workspace, WorkspaceService } from "../model/records";

export const GUEST_WORKSPACES_KEY = "quorvelin_guest_workspaces";

type KeyValueStorage = Pick<Storage, "getItem" | "setItem">;

export class GuestWorkspaceStore implements WorkspaceService {
  constructor(
    private readonly storage: KeyValueStorage,
    private readonly make: Makers = platformMakers,
  ) {}

  async getAll(): Promise<Workspace[]> {
    return this.read();
  }

  async getById(id: string): Promise<Workspace> {
    const found = this.read().find((w) => w.id === id);
    if (!found) throw new Error(`Workspace ${id} not found`);
    return found;
  }

  getWorkspaceData(id: string): Promise<Workspace> {
    return this.getById(id);
  }

  async create(name: string, description: string): Promise<Workspace> {
    const workspace = newWorkspace(name, description, this.make);
    this.write([...this.read(), workspace]);
    return workspace;
  }

  async update(workspace: Workspace): Promise<void> {
    const all = this.read();
    const index = all.findIndex((w) => w.id === workspace.id);
    if (index < 0) return;
    all[index] = { ...workspace, lastModified: this.make.now() };
    this.write(all);
  }

  async delete(id: string): Promise<void> {
    const all = this.read();
    const rest = all.filter((w) => w.id !== id);
    if (rest.length !== all.length) this.write(rest);
  }

  async getMembers(): Promise<unknown[]> {
    return [];
  }

  async inviteMember(): Promise<void> {}
  async updateMember(): Promise<void> {}
  async removeMember(): Promise<void> {}
  async acceptInvite(): Promise<void> {}
  async declineInvite(): Promise<void> {}

  private read(): Workspace[] {
    const text = this.storage.getItem(GUEST_WORKSPACES_KEY);
    if (text === null) return [];
    try {
      const value: unknown = JSON.parse(text);
      if (!Array.isArray(value)) return [];
      return value
        .filter((w): w is Record<string, unknown> => typeof w === "object" && w !== null && !Array.isArray(w))
        .map(normalizeWorkspace);
    } catch {
      return [];
    }
  }

  // A refused write (quota) must surface: the caller keeps its change in memory and tells the user.
  private write(all: Workspace[]): void {
    try {
      this.storage.setItem(GUEST_WORKSPACES_KEY, JSON.stringify(all));
    } catch (error) {
      const reason = error instanceof Error ? error.message : String(error);
      throw new Error(`Could not save the guest workspaces: ${reason}`, { cause: error });
    }
  }
}
