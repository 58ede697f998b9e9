// The proxy's port as the toolbar's field gives it.

export const DEFAULT_PROXY_PORT = 8888;

/** The typed whole number, or 8888 when the field holds none. */
export function portFromField(text: string): number {
  const trimmed = text.trim();
  return /^\d+$/.test(trimmed) ? Number(trimmed) : DEFAULT_PROXY_PORT;
}
