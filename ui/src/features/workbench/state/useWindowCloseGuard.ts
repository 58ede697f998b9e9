// Closing the window drops every tab: dirty ones ask first, with the question a tab's close mark asks.
import { useEffect } from "react";
import { closeRequests } from "@/features/window";
import { unsavedQuestion } from "../model/unsavedQuestion";
import type { Dialogs } from "./useDialogs";

export function useWindowCloseGuard(dirtyTabNames: () => string[], confirm: Dialogs["confirm"]): void {
  useEffect(
    () =>
      closeRequests.guard(async () => {
        const dirty = dirtyTabNames();
        return dirty.length === 0 || confirm(unsavedQuestion(dirty, true));
      }),
    [dirtyTabNames, confirm],
  );
}
