// Mounted once above the router: the mock servers live from application start to exit, whichever
// view is shown and before any sign-in.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { updater } from "@/features/updates";
import type { MockCommands } from "../api/mockCommands";
import { MockController, type MockState } from "./mockController";

const MockContext = createContext<MockController | null>(null);

const mounted = new Set<MockController>();

/**
 * Writes the mock store now when a change still waits for its 400 ms. Called before the page goes
 * away (`pagehide`, `beforeunload`) and before an update restarts the program (registered with
 * the updater's `onBeforeRestart`).
 */
export function flushMockStore(): Promise<void> {
  return Promise.all([...mounted].map((controller) => controller.flush())).then(() => undefined);
}

export function MockProvider({ children, commands }: { children: ReactNode; commands?: MockCommands }) {
  const [controller] = useState(() => new MockController(commands));
  useEffect(() => {
    mounted.add(controller);
    void controller.open();
    const flushNow = () => void controller.flush();
    window.addEventListener("pagehide", flushNow);
    window.addEventListener("beforeunload", flushNow);
    const stopFlushingBeforeRestart = updater.onBeforeRestart(() => controller.flush());
    return () => {
      window.removeEventListener("pagehide", flushNow);
      window.removeEventListener("beforeunload", flushNow);
      stopFlushingBeforeRestart();
      void controller.close();
      mounted.delete(controller);
    };
  }, [controller]);
  return <MockContext.Provider value={controller}>{children}</MockContext.Provider>;
}

export type MocksValue = MockState &
  Pick<MockController, "addServer" | "updateServer" | "removeServer" | "addRoute" | "start" | "stop" | "resetState" | "clearLogs" | "clearFocus" | "mockFromTraffic">;

export function useMocks(): MocksValue {
  const controller = useContext(MockContext);
  if (!controller) throw new Error("useMocks must be used within a MockProvider");
  const state = useStore(controller.store);
  const { addServer, updateServer, removeServer, addRoute, start, stop, resetState, clearLogs, clearFocus, mockFromTraffic } = controller;
  return { ...state, addServer, updateServer, removeServer, addRoute, start, stop, resetState, clearLogs, clearFocus, mockFromTraffic };
}
