// The console log the panel shows.
export { ConsoleProvider, useConsole, type ConsoleValue } from "./state/ConsoleProvider";
export { ConsolePanel } from "./components/ConsolePanel";
export type { ConsoleEntry } from "./model/consoleLog";
