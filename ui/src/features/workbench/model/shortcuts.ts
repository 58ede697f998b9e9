// The workbench's keyboard shortcuts: the ones its start page names (⌘N, ⌘⇧N, ⌘I, ⌘E) and the
// request editor's Send (⌘↵) and Save (⌘S). ⌘ is the Command key on a Mac and Control elsewhere.

export type StartAction = "newRequest" | "newDocument" | "importCollection" | "manageEnvironments";
export type ShortcutAction = StartAction | "send" | "save";

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export const SHORTCUT_BADGES: Record<StartAction, string> = {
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
    case "s":
      return press.shiftKey ? null : "save";
    case "enter":
      return press.shiftKey ? null : "send";
    default:
      return null;
  }
}

export function isMacPlatform(userAgent: string): boolean {
  return /Mac|iPhone|iPad/.test(userAgent);
}
