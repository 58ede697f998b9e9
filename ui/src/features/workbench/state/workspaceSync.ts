// The workspaces of the screen and the working copy of the active one, with their saving and polling.
//
// Saves are kept per workspace: at most one is in flight for a workspace, and edits made while it
// runs are gathered into one following save of the latest state. A save always writes the entry of
// the workspace it was started for, so switching workspaces never lands one's edits in another. A
// poll is skipped, and its answer dropped, while a save of that workspace runs, is pending or an
// edit came in since the poll was asked, so a poll never overwrites edits that are not yet saved.
// When the screen ends, or the page goes away, every workspace with edits the service has not got
// (a save that failed or is still waiting) is saved, and the next screen's load waits for those saves.
import {
  FIRST_WORKSPACE_DESCRIPTION,
  FIRST_WORKSPACE_NAME,
  readActiveEnvironmentId,
  readActiveWorkspaceId,
  writeActiveEnvironmentId,
  writeActiveWorkspaceId,
  type Workspace,
  type WorkspaceService,
} from "@/features/workspace";

export type SaveState = "idle" | "saving" | "saved" | "error";

export const POLL_INTERVAL_MS = 30_000;
export const SAVED_SHOWN_MS = 2_500;

export interface SyncSnapshot {
  workspaces: Workspace[];
  activeId: string | null;
  activeEnvironmentId: string | null;
  /** The save state of the active workspace. */
  saveState: SaveState;
  loaded: boolean;
  /** Why the workspaces could not be loaded; the screen says so instead of showing an empty list as if it were all. */
  loadError: string | null;
  /** Counts the times a workspace was made active: what belongs to one opening (the expanded folders) ends with it. */
  activations: number;
}

type KeyValueStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export interface SyncOptions {
  service: WorkspaceService;
  storage: KeyValueStorage;
  /** Polling runs for signed-in users only. */
  polling: boolean;
  now?: () => number;
  log?: Pick<Console, "error" | "warn">;
}

interface SaveSlot {
  running: Promise<void> | null;
  pending: boolean;
  state: SaveState;
  idleTimer?: ReturnType<typeof setTimeout>;
}

/** The saves of ended screens; a new screen reads the workspaces once they landed (or this long at most). */
let endedScreenSaves: Promise<void> = Promise.resolve();
const ENDED_SAVES_WAIT_MS = 10_000;

// History and cookies too: a send's entries and cookies must outlive a reload or a closed window.
const savedFieldsDiffer = (a: Workspace, b: Workspace) =>
  a.collections !== b.collections ||
  a.environments !== b.environments ||
  a.globalVariables !== b.globalVariables ||
  a.history !== b.history ||
  a.cookieJar !== b.cookieJar;

const withLists = (workspace: Workspace): Workspace => ({
  ...workspace,
  collections: workspace.collections ?? [],
  history: workspace.history ?? [],
  cookieJar: workspace.cookieJar ?? [],
  environments: workspace.environments ?? [],
  globalVariables: workspace.globalVariables ?? [],
});

export class WorkspaceSync {
  private snapshot: SyncSnapshot = { workspaces: [], activeId: null, activeEnvironmentId: null, saveState: "idle", loaded: false, loadError: null, activations: 0 };
  private readonly listeners = new Set<() => void>();
  private readonly saves = new Map<string, SaveSlot>();
  private readonly lastSynced = new Map<string, number>();
  private readonly edits = new Map<string, number>();
  /** Per workspace, the count of edits its last successful save held. */
  private readonly savedEdits = new Map<string, number>();
  private pollTimer: ReturnType<typeof setInterval> | undefined;
  private paused = false;
  private loading: Promise<void> | null = null;
  private readonly now: () => number;
  private readonly log: Pick<Console, "error" | "warn">;

  constructor(private readonly options: SyncOptions) {
    this.now = options.now ?? Date.now;
    this.log = options.log ?? console;
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  getSnapshot = () => this.snapshot;

  activeWorkspace(): Workspace | null {
    return this.snapshot.workspaces.find((w) => w.id === this.snapshot.activeId) ?? null;
  }

  /** Loads the list once per screen; an empty list gets the first workspace. Failures leave the list empty. */
  load(): Promise<void> {
    this.loading ??= this.loadOnce();
    return this.loading;
  }

  private async loadOnce(): Promise<void> {
    const { service, storage } = this.options;
    await waitAtMost(endedScreenSaves, ENDED_SAVES_WAIT_MS);
    try {
      let workspaces = (await service.getAll()).map(withLists);
      // An unanswered invitation refuses every edit, so it is never the workspace worked in.
      const workable = (w: Workspace) => w.membershipStatus !== "pending";
      if (!workspaces.some(workable))
        workspaces = [...workspaces, withLists(await service.create(FIRST_WORKSPACE_NAME, FIRST_WORKSPACE_DESCRIPTION))];
      const storedId = readActiveWorkspaceId(storage);
      const active = workspaces.find((w) => w.id === storedId && workable(w)) ?? workspaces.find(workable)!;
      this.publish({ workspaces, loaded: true });
      this.activate(active.id);
    } catch (error) {
      this.log.error("Failed to load workspaces:", error);
      this.publish({ loaded: true, loadError: error instanceof Error ? error.message : String(error) });
    }
  }

  /** Makes a workspace active. Taking its working copy is no edit and starts no save. */
  activate(id: string): void {
    const workspace = this.snapshot.workspaces.find((w) => w.id === id);
    if (!workspace) return;
    writeActiveWorkspaceId(this.options.storage, id);
    const storedEnv = readActiveEnvironmentId(this.options.storage, id);
    const activeEnvironmentId = workspace.environments.some((env) => env.id === storedEnv) ? storedEnv : null;
    this.lastSynced.set(id, workspace.lastModified ?? 0);
    this.publish({ activeId: id, activeEnvironmentId, activations: this.snapshot.activations + 1 });
    this.restartPolling();
  }

  setActiveEnvironment(environmentId: string | null): void {
    const id = this.snapshot.activeId;
    if (id === null) return;
    writeActiveEnvironmentId(this.options.storage, id, environmentId);
    this.publish({ activeEnvironmentId: environmentId });
  }

  /** Replaces the active workspace's environments; an active environment no longer among them is switched off. */
  saveEnvironments(environments: Workspace["environments"]): void {
    const id = this.snapshot.activeId;
    if (id === null) return;
    this.change(id, (w) => ({ ...w, environments }));
    const active = this.snapshot.activeEnvironmentId;
    if (active !== null && !environments.some((env) => env.id === active)) this.setActiveEnvironment(null);
  }

  /** Adds a workspace the service created to the list (creation makes it active). */
  addWorkspace(workspace: Workspace): void {
    this.publish({ workspaces: [...this.snapshot.workspaces, withLists(workspace)] });
  }

  /**
   * Replaces the list with the service's (after joining a workspace). A workspace with edits the
   * service has not got yet keeps its working copy: the service's is older.
   */
  replaceWorkspaces(workspaces: Workspace[]): void {
    const local = new Map(this.snapshot.workspaces.map((w) => [w.id, w]));
    this.publish({
      workspaces: workspaces.map((incoming) => {
        const kept = local.get(incoming.id);
        return kept && this.hasUnsavedEdits(incoming.id) ? { ...withLists(incoming), ...workingCopyOf(kept) } : withLists(incoming);
      }),
    });
  }

  /** Changes what the service already holds (a name, the members): no edit, so no save. */
  patchWorkspace(workspaceId: string, change: (workspace: Workspace) => Workspace): void {
    this.publish({ workspaces: this.snapshot.workspaces.map((w) => (w.id === workspaceId ? change(w) : w)) });
  }

  /** Takes a workspace out of the list; when it was active, `next` picks the one to show, or none. */
  removeWorkspace(workspaceId: string, next: (rest: Workspace[]) => Workspace | undefined): void {
    const rest = this.snapshot.workspaces.filter((w) => w.id !== workspaceId);
    const wasActive = this.snapshot.activeId === workspaceId;
    this.publish({ workspaces: rest });
    if (!wasActive) return;
    const successor = next(rest);
    if (successor) this.activate(successor.id);
    else {
      clearInterval(this.pollTimer);
      this.publish({ activeId: null, activeEnvironmentId: null, activations: this.snapshot.activations + 1 });
    }
  }

  /**
   * Applies an edit to the workspace with that id, active or not. A change of any of its working
   * copies (collections, environments, global variables, history, cookies) saves it.
   */
  change(workspaceId: string, edit: (workspace: Workspace) => Workspace): void {
    const index = this.snapshot.workspaces.findIndex((w) => w.id === workspaceId);
    if (index < 0) return;
    const before = this.snapshot.workspaces[index];
    const after = { ...edit(before), id: before.id, lastModified: this.now() };
    const workspaces = [...this.snapshot.workspaces];
    workspaces[index] = after;
    this.edits.set(workspaceId, (this.edits.get(workspaceId) ?? 0) + 1);
    this.publish({ workspaces });
    if (savedFieldsDiffer(before, after)) this.requestSave(workspaceId);
  }

  /** Resolves once no save of any workspace runs or waits (before the program restarts). */
  async flush(): Promise<void> {
    for (;;) {
      const running = [...this.saves.values()].map((slot) => slot.running).filter((p): p is Promise<void> => p !== null);
      if (running.length === 0) return;
      await Promise.all(running);
    }
  }

  /** Saves every workspace holding edits the service has not got; resolves once no save runs. */
  saveUnsaved(): Promise<void> {
    for (const w of this.snapshot.workspaces) if (this.hasUnsavedEdits(w.id)) this.requestSave(w.id);
    return this.flush();
  }

  /** The screen ends: polling stops and what is not saved yet is saved; the next screen's load waits for it. */
  leave(): void {
    this.pause();
    const saves = this.saveUnsaved();
    endedScreenSaves = Promise.all([endedScreenSaves, saves]).then(() => undefined);
  }

  hasUnsavedEdits(workspaceId: string): boolean {
    return (this.edits.get(workspaceId) ?? 0) > (this.savedEdits.get(workspaceId) ?? 0);
  }

  saveBusy(workspaceId: string): boolean {
    const slot = this.saves.get(workspaceId);
    return slot !== undefined && (slot.running !== null || slot.pending);
  }

  /** Takes remote collections that are newer than the last synchronised state. */
  async poll(): Promise<void> {
    const id = this.snapshot.activeId;
    if (!this.options.polling || id === null || this.saveBusy(id)) return;
    const editsAtAsk = this.edits.get(id) ?? 0;
    let remote: Workspace;
    try {
      remote = await this.options.service.getWorkspaceData(id);
    } catch (error) {
      this.log.warn("Failed to refresh the workspace:", error);
      return;
    }
    const stale = this.snapshot.activeId !== id || this.saveBusy(id) || (this.edits.get(id) ?? 0) !== editsAtAsk;
    if (stale) return;
    const remoteModified = remote.lastModified ?? 0;
    if (remoteModified <= (this.lastSynced.get(id) ?? 0)) return;
    this.lastSynced.set(id, remoteModified);
    // The remote state is already saved: taking it is no edit and starts no save.
    this.publish({
      workspaces: this.snapshot.workspaces.map((w) =>
        w.id === id ? { ...w, collections: remote.collections ?? [], lastModified: remoteModified } : w,
      ),
    });
  }

  lastSynchronised(workspaceId: string): number | undefined {
    return this.lastSynced.get(workspaceId);
  }

  /** Stops the polling while the screen is away; saves under way still finish. */
  pause(): void {
    this.paused = true;
    clearInterval(this.pollTimer);
  }

  resume(): void {
    this.paused = false;
    this.restartPolling();
  }

  private requestSave(workspaceId: string): void {
    const slot = this.slot(workspaceId);
    if (slot.running) {
      slot.pending = true;
      return;
    }
    slot.running = this.runSaves(workspaceId, slot).finally(() => {
      slot.running = null;
    });
  }

  private async runSaves(workspaceId: string, slot: SaveSlot): Promise<void> {
    do {
      slot.pending = false;
      const copy = this.snapshot.workspaces.find((w) => w.id === workspaceId);
      if (!copy) return;
      const editsInCopy = this.edits.get(workspaceId) ?? 0;
      this.setSaveState(workspaceId, "saving");
      try {
        await this.options.service.update(copy);
        this.savedEdits.set(workspaceId, editsInCopy);
        this.lastSynced.set(workspaceId, copy.lastModified);
        if (!slot.pending) this.setSaveState(workspaceId, "saved");
      } catch (error) {
        this.log.error("Failed to save the workspace:", error);
        if (!slot.pending) this.setSaveState(workspaceId, "error");
      }
    } while (slot.pending);
  }

  private setSaveState(workspaceId: string, state: SaveState): void {
    const slot = this.slot(workspaceId);
    clearTimeout(slot.idleTimer);
    slot.state = state;
    if (state === "saved")
      slot.idleTimer = setTimeout(() => {
        if (slot.state === "saved") this.setSaveState(workspaceId, "idle");
      }, SAVED_SHOWN_MS);
    this.publish({});
  }

  private slot(workspaceId: string): SaveSlot {
    let slot = this.saves.get(workspaceId);
    if (!slot) {
      slot = { running: null, pending: false, state: "idle" };
      this.saves.set(workspaceId, slot);
    }
    return slot;
  }

  private restartPolling(): void {
    clearInterval(this.pollTimer);
    if (!this.options.polling || this.paused || this.snapshot.activeId === null) return;
    this.pollTimer = setInterval(() => void this.poll(), POLL_INTERVAL_MS);
  }

  private publish(change: Partial<SyncSnapshot>): void {
    const next = { ...this.snapshot, ...change };
    next.saveState = next.activeId === null ? "idle" : (this.saves.get(next.activeId)?.state ?? "idle");
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }
}

const workingCopyOf = (w: Workspace) => ({
  collections: w.collections,
  history: w.history,
  cookieJar: w.cookieJar,
  environments: w.environments,
  globalVariables: w.globalVariables,
  lastModified: w.lastModified,
});

function waitAtMost(promise: Promise<void>, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((done) => (timer = setTimeout(done, ms)));
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}
