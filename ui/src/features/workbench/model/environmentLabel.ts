// What the title bar's environment button reads.
import type { Environment } from "@/features/workspace";

export function environmentLabel(environments: readonly Environment[], activeId: string | null): { label: string; active: boolean } {
  if (activeId === null) return { label: "No env", active: false };
  const found = environments.find((env) => env.id === activeId);
  return found ? { label: found.name, active: true } : { label: "Environment", active: false };
}
