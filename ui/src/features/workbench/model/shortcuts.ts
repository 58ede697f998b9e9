// The workbench's keyboard shortcuts: the ones its start page names (⌘N, ⌘⇧N, ⌘I, ⌘E).
// ⌘ is the Command key on a Mac and Control elsewhere.

export type ShortcutAction = "newRequest" | "newDocument" | "importCollection" | "manageEnvironments";

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export const SHORTCUT_BADGES: Record<ShortcutAction, string> = {
  newRequest: "⌘N",
  newDocument: "⌘⇧N",
  importCollection: "⌘I",
  manageEnvironments: "⌘E",
};

export function shortcutAction(press: KeyPress, isMac: boolean): ShortcutAction | null {
  const command = isMac ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  if (!command || press.altKey) return null;
  switch (press.key.toLowerCase()) {
    case "n":
      return press.shiftKey ? "newDocument" : "newRequest";
    case "i":
      return press.shiftKey ? null : "importCollection";
    case "e":
      return press.shiftKey ? null : "manageEnvironments";
    default:
      return null;
  }
}

export function isMacPlatform(userAgent: string): boolean {
  return /Mac|iPhone|iPad/.test(userAgent);
}
