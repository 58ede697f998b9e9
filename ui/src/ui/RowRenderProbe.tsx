// Lets a test see which rows of a list rendered: a Profiler callback given through this context
// wraps each ProbedRow. Nothing provides it outside tests, so rows render without a Profiler.
import { createContext, Profiler, useContext, type ProfilerOnRenderCallback, type ReactNode } from "react";

export const RowRenderProbe = createContext<ProfilerOnRenderCallback | null>(null);

/** One row of a list, reported to the probe under `id` each time it renders. */
export function ProbedRow({ id, children }: { id: string; children: ReactNode }) {
  const probe = useContext(RowRenderProbe);
  return probe ? (
    <Profiler id={id} onRender={probe}>
      {children}
    </Profiler>
  ) : (
    children
  );
}
