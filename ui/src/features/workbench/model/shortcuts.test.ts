import { describe, expect, it } from "vitest";
import { isMacPlatform, shortcutAction, type KeyPress } from "./shortcuts";

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...mods });

describe("shortcuts", () => {
  it.each([
    ["Ctrl+N", press("n", { ctrlKey: true }), false, "newRequest"],
    ["Ctrl+Shift+N (key reported upper-case)", press("N", { ctrlKey: true, shiftKey: true }), false, "newDocument"],
    ["Ctrl+I", press("i", { ctrlKey: true }), false, "importCollection"],
    ["Ctrl+E", press("e", { ctrlKey: true }), false, "manageEnvironments"],
    ["⌘N on a Mac", press("n", { metaKey: true }), true, "newRequest"],
    ["Ctrl+N on a Mac", press("n", { ctrlKey: true }), true, null],
    ["the Windows key + N elsewhere", press("n", { metaKey: true }), false, null],
    ["N alone, typed in a field", press("n"), false, null],
    ["Ctrl+Alt+N", press("n", { ctrlKey: true, altKey: true }), false, null],
    ["Ctrl+Shift+E", press("E", { ctrlKey: true, shiftKey: true }), false, null],
    ["Ctrl+S", press("s", { ctrlKey: true }), false, "save"],
    ["Ctrl+Enter", press("Enter", { ctrlKey: true }), false, "send"],
    ["⌘↵ on a Mac", press("Enter", { metaKey: true }), true, "send"],
    ["Enter alone", press("Enter"), false, null],
    ["Ctrl+Shift+S", press("S", { ctrlKey: true, shiftKey: true }), false, null],
  ])("%s → %s", (_, key, mac, action) => {
    expect(shortcutAction(key, mac)).toBe(action);
  });

  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", true],
    ["Mozilla/5.0 (X11; Linux x86_64)", false],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", false],
  ])("%s is a Mac: %s", (agent, mac) => {
    expect(isMacPlatform(agent)).toBe(mac);
  });
});
