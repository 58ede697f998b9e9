// The `console` a script sees: four methods writing into the run's log.
import type { LogLevel, ScriptLogEntry } from "./protocol";

function argumentText(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "undefined";
  if (typeof value === "object") {
    try {
      const json = JSON.stringify(value, null, 2);
      if (json !== undefined) return json;
    } catch {
      // a cycle or a value JSON refuses: fall back to the plain text form
    }
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

export function formatConsoleArguments(args: readonly unknown[]): string {
  return args.map(argumentText).join(" ");
}

export interface ScriptConsole {
  log(...args: unknown[]): void;
  info(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export function captureConsole(logs: ScriptLogEntry[]): ScriptConsole {
  const writer = (level: LogLevel) => (...args: unknown[]) => void logs.push({ level, message: formatConsoleArguments(args) });
  return { log: writer("log"), info: writer("log"), warn: writer("warn"), error: writer("error") };
}
