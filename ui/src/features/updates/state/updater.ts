// Checking, installing and restarting through the shell's update feature. One installation runs
// at a time, whichever of the three ways started it; before the restart, whatever registered
// itself (the workbench's pending saves) is flushed.
import { invoke } from "@/lib/bridge/bridge";
import { checkForUpdate, downloadAndInstall, restartApp, type DownloadEvent, type UpdateOffer } from "@/lib/bridge/shell";

export interface UpdateShell {
  updatesEnabled(): Promise<boolean>;
  check(): Promise<UpdateOffer | null>;
  downloadAndInstall(offer: UpdateOffer, onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

export const pageUpdateShell: UpdateShell = {
  updatesEnabled: () => invoke<boolean>("updates_enabled"),
  check: checkForUpdate,
  downloadAndInstall,
  restart: restartApp,
};

export const UPDATE_BUSY_TEXT = "Uma atualização já está sendo instalada.";
/** A flush that never ends must not keep an installed update from starting. */
export const FLUSH_LIMIT_MS = 10_000;

export class Updater {
  private installing = false;
  private readonly beforeRestart = new Set<() => Promise<void>>();
  private readonly listeners = new Set<() => void>();

  constructor(readonly shell: UpdateShell) {}

  /** A failed question counts as allowed: only a clear "no" (a Store package) stops updates. */
  async updatesEnabled(): Promise<boolean> {
    try {
      return (await this.shell.updatesEnabled()) !== false;
    } catch {
      return true;
    }
  }

  /** The offer, or null when there is none; a failed check throws. */
  check(): Promise<UpdateOffer | null> {
    return this.shell.check();
  }

  isInstalling(): boolean {
    return this.installing;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  /** Registers work to finish before the program restarts; returns its removal. */
  onBeforeRestart(flush: () => Promise<void>): () => void {
    this.beforeRestart.add(flush);
    return () => void this.beforeRestart.delete(flush);
  }

  /** Downloads and installs the offer, flushes, then restarts. A second call while one runs is refused. */
  async installAndRestart(offer: UpdateOffer, onEvent: (event: DownloadEvent) => void = () => {}): Promise<void> {
    if (this.installing) throw new Error(UPDATE_BUSY_TEXT);
    this.setInstalling(true);
    try {
      await this.shell.downloadAndInstall(offer, onEvent);
      await this.flushBeforeRestart();
      await this.shell.restart();
    } finally {
      this.setInstalling(false);
    }
  }

  private async flushBeforeRestart(): Promise<void> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((done) => (timer = setTimeout(done, FLUSH_LIMIT_MS)));
    const flushes = Promise.allSettled([...this.beforeRestart].map((flush) => flush()));
    await Promise.race([flushes, limit]);
    clearTimeout(timer);
  }

  private setInstalling(value: boolean): void {
    this.installing = value;
    for (const listener of this.listeners) listener();
  }
}

export const updater = new Updater(pageUpdateShell);
