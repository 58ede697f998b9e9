// Lets a test see which table rows rendered: a Profiler callback given through this context wraps
// each row. Nothing provides it outside tests, so rows render without a Profiler.
import { createContext, type ProfilerOnRenderCallback } from "react";

export const RowRenderProbe = createContext<ProfilerOnRenderCallback | null>(null);
