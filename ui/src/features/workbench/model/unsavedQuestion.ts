// The question asked before tabs with unsaved changes are dropped, by a close mark, the tab menu or leaving the workbench.
import type { ConfirmRequest } from "../state/useDialogs";

/** One dirty tab is named; several are asked about together. */
export function unsavedQuestion(dirtyNames: readonly string[], closingOne: boolean): ConfirmRequest {
  const message =
    closingOne && dirtyNames.length === 1
      ? `"${dirtyNames[0]}" has unsaved changes. Are you sure you want to close it?`
      : "Some tabs have unsaved changes. Are you sure you want to close them?";
  return { title: "Unsaved Changes", message, confirmText: "Close without Saving" };
}
