// The title bar's "Check updates" button: its states, with the label each one shows.

export type CheckState = "idle" | "checking" | "uptodate" | "available" | "store" | "error";

export const CHECK_LABELS: Record<CheckState, string> = {
  idle: "Check updates",
  checking: "Checking…",
  uptodate: "Up to date",
  available: "Update available",
  store: "Via Microsoft Store",
  error: "Check failed",
};

/** How long a passing state stays before the button is idle again. */
export const BACK_TO_IDLE_MS: Partial<Record<CheckState, number>> = { uptodate: 3_000, store: 4_000, error: 4_000 };

export function checkTooltip(state: CheckState, version: string | null): string {
  return state === "available" && version !== null ? `Atualização ${version} disponível — clique para instalar` : "Verificar se há atualizações";
}
