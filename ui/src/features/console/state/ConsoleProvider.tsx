import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { appendEntry, type ConsoleEntry } from "../model/consoleLog";

export interface ConsoleValue {
  logs: ConsoleEntry[];
  addLog(level: string, message: string, details?: unknown): void;
  clearLogs(): void;
  isOpen: boolean;
  setIsOpen(open: boolean): void;
}

const ConsoleContext = createContext<ConsoleValue | null>(null);

export function ConsoleProvider({ children }: { children: ReactNode }) {
  const [logs, setLogs] = useState<ConsoleEntry[]>([]);
  const [isOpen, setIsOpen] = useState(false);
  const addLog = useCallback(
    (level: string, message: string, details?: unknown) => setLogs((current) => appendEntry(current, level, message, details)),
    [],
  );
  const clearLogs = useCallback(() => setLogs([]), []);
  const value = useMemo(() => ({ logs, addLog, clearLogs, isOpen, setIsOpen }), [logs, addLog, clearLogs, isOpen]);
  return <ConsoleContext.Provider value={value}>{children}</ConsoleContext.Provider>;
}

export function useConsole(): ConsoleValue {
  const value = useContext(ConsoleContext);
  if (!value) throw new Error("useConsole must be used within a ConsoleProvider");
  return value;
}
