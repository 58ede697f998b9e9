// An update shell stand-in whose answers the test sets and whose installs it settles.
import { vi } from "vitest";
import type { DownloadEvent, UpdateOffer } from "@/lib/bridge/shell";
import { Updater, type UpdateShell } from "./state/updater";

export function offer(overrides: Partial<UpdateOffer> = {}): UpdateOffer {
  return { rid: 7, currentVersion: "1.4.4", version: "1.5.0", date: "2026-03-05 12:00:00.0 +00:00:00", body: "Novidades\nCorreções", rawJson: {}, ...overrides };
}

export function fakeUpdateShell() {
  const log: string[] = [];
  let finishInstall: ((error?: unknown) => void) | null = null;
  let emit: (event: DownloadEvent) => void = () => {};
  const answers: { enabled: boolean | "fail"; found: UpdateOffer | null | "fail" } = { enabled: true, found: null };
  const shell = Object.assign(answers, {
    updatesEnabled: vi.fn(async (): Promise<boolean> => {
      if (answers.enabled === "fail") throw new Error("no such command");
      return answers.enabled;
    }),
    check: vi.fn(async (): Promise<UpdateOffer | null> => {
      if (answers.found === "fail") throw new Error("endpoint unreachable");
      return answers.found;
    }),
    downloadAndInstall: vi.fn(
      (_offer: UpdateOffer, onEvent: (event: DownloadEvent) => void) =>
        new Promise<void>((resolve, reject) => {
          log.push("install");
          emit = onEvent;
          finishInstall = (error) => (error === undefined ? resolve() : reject(error));
        }),
    ),
    restart: vi.fn(async () => void log.push("restart")),
  }) satisfies UpdateShell;
  return {
    shell,
    log,
    updater: new Updater(shell),
    emit: (event: DownloadEvent) => emit(event),
    finishInstall: (error?: unknown) => finishInstall?.(error),
  };
}
