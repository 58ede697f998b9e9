// A port typed into a field: digits only, an emptied field stays empty, and a number outside the
// ports a listener can take is refused with a message instead of reaching the back end.

export interface PortReading {
  /** What the field shows: the typed digits, without leading zeros. */
  text: string;
  /** The port, or null while the field holds none the listener can take. */
  port: number | null;
  /** Why the text is no port, in the user's words; null when it is one. */
  error: string | null;
}

export interface PortRules {
  /** 0 asks the system for a free port where a listener allows it. */
  allowZero?: boolean;
}

export const MAX_PORT = 65535;

export function portRangeMessage({ allowZero = false }: PortRules = {}): string {
  return `Enter a port from ${allowZero ? 0 : 1} to ${MAX_PORT}.`;
}

export function readPortField(typed: string, rules: PortRules = {}): PortReading {
  const digits = typed.replace(/\D/g, "");
  const text = digits.replace(/^0+(?=\d)/, "");
  const value = text === "" ? NaN : Number(text);
  const lowest = rules.allowZero ? 0 : 1;
  const inRange = Number.isInteger(value) && value >= lowest && value <= MAX_PORT;
  return { text, port: inRange ? value : null, error: inRange ? null : portRangeMessage(rules) };
}
