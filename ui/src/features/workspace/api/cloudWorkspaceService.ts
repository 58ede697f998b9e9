// A signed-in user's workspaces in the cloud service: the same operations as the guest store, the
// lists travelling as JSON text fields. Every answer is checked before it is used.
import { checkMembers, checkWorkspace, checkWorkspaceList } from "./cloudAnswers";
import { randomWorkspaceColor, platformMakers, type Makers } from "../model/defaults";
import type { Workspace, WorkspaceService } from "../model/records";

type ApiRequest = <T = unknown>(path: string, init?: { method?: string; body?: string }) => Promise<T>;

/** The service's form of a workspace. */
interface CloudWorkspace {
  id: string;
  name: string;
  description?: string | null;
  color?: string | null;
  lastModified?: number | null;
  membershipStatus?: string | null;
  collectionsJson?: unknown;
  historyJson?: unknown;
  cookieJarJson?: unknown;
  environmentsJson?: unknown;
  globalVariablesJson?: unknown;
}

/** An absent, empty or unparsable text reads as an empty list. */
function listFrom<T>(text: unknown): T[] {
  if (typeof text !== "string" || text === "") return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as T[]) : [];
  } catch {
    return [];
  }
}

export function workspaceFromCloud(raw: CloudWorkspace, members: unknown[] = []): Workspace {
  return {
    id: raw.id,
    name: raw.name,
    description: raw.description ?? "",
    color: raw.color ?? undefined,
    lastModified: raw.lastModified ?? 0,
    membershipStatus: raw.membershipStatus ?? "",
    collections: listFrom(raw.collectionsJson),
    history: listFrom(raw.historyJson),
    cookieJar: listFrom(raw.cookieJarJson),
    environments: listFrom(raw.environmentsJson),
    globalVariables: listFrom(raw.globalVariablesJson),
    members,
  };
}

const path = (id: string) => `/workspaces/${encodeURIComponent(id)}`;

export class CloudWorkspaceService implements WorkspaceService {
  constructor(
    private readonly api: ApiRequest,
    private readonly make: Makers = platformMakers,
  ) {}

  async getAll(): Promise<Workspace[]> {
    const list = checkWorkspaceList(await this.api("/workspaces"));
    return Promise.all(
      list.map(async (raw) => {
        if (raw.membershipStatus === "pending") return workspaceFromCloud(raw);
        const members = await this.getMembers(raw.id).catch((error) => {
          console.warn(`Failed to fetch members for ${raw.id}`, error);
          return [];
        });
        return workspaceFromCloud(raw, members);
      }),
    );
  }

  async getById(id: string): Promise<Workspace> {
    const [raw, members] = await Promise.all([this.api(path(id)), this.getMembers(id)]);
    return workspaceFromCloud(checkWorkspace(raw), members);
  }

  async getWorkspaceData(id: string): Promise<Workspace> {
    return workspaceFromCloud(checkWorkspace(await this.api(path(id))));
  }

  async create(name: string, description: string): Promise<Workspace> {
    const body = {
      name,
      description,
      color: randomWorkspaceColor(this.make.random),
      collectionsJson: "[]",
      historyJson: "[]",
      cookieJarJson: "[]",
      environmentsJson: "[]",
      globalVariablesJson: "[]",
      lastModified: this.make.now(),
    };
    return workspaceFromCloud(checkWorkspace(await this.api("/workspaces", { method: "POST", body: JSON.stringify(body) })));
  }

  async update(workspace: Workspace): Promise<void> {
    const body = {
      id: workspace.id,
      name: workspace.name,
      description: workspace.description,
      color: workspace.color,
      collectionsJson: JSON.stringify(workspace.collections ?? []),
      historyJson: JSON.stringify(workspace.history ?? []),
      cookieJarJson: JSON.stringify(workspace.cookieJar ?? []),
      environmentsJson: JSON.stringify(workspace.environments ?? []),
      globalVariablesJson: JSON.stringify(workspace.globalVariables ?? []),
      lastModified: this.make.now(),
    };
    await this.api(path(workspace.id), { method: "PUT", body: JSON.stringify(body) });
  }

  async delete(id: string): Promise<void> {
    await this.api(path(id), { method: "DELETE" });
  }

  async getMembers(id: string): Promise<unknown[]> {
    return checkMembers(await this.api(`${path(id)}/members`));
  }

  async inviteMember(id: unknown, email: unknown, role: unknown): Promise<void> {
    await this.api(`${path(String(id))}/members`, { method: "POST", body: JSON.stringify({ email, role, workspaceId: id, status: "pending" }) });
  }

  async updateMember(id: unknown, memberKey: unknown, changes: unknown): Promise<void> {
    await this.api(`${path(String(id))}/members/${encodeURIComponent(String(memberKey))}`, { method: "PUT", body: JSON.stringify(changes) });
  }

  async removeMember(id: unknown, memberKey: unknown): Promise<void> {
    await this.api(`${path(String(id))}/members/${encodeURIComponent(String(memberKey))}`, { method: "DELETE" });
  }

  async acceptInvite(id: unknown): Promise<void> {
    await this.api(`${path(String(id))}/members/accept`, { method: "POST" });
  }

  async declineInvite(id: unknown): Promise<void> {
    await this.api(`${path(String(id))}/members/decline-invite`, { method: "POST" });
  }
}
