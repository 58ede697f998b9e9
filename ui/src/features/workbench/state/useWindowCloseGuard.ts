// Closing the window drops every tab: dirty ones ask first, with the question leaving the workbench asks.
import { useEffect } from "react";
import { closeRequests } from "@/features/window";
import type { Dialogs } from "./useDialogs";
import { mayDropDirtyTabs } from "./useLeaveGuard";

export function useWindowCloseGuard(dirtyTabNames: () => string[], confirm: Dialogs["confirm"]): void {
  useEffect(() => closeRequests.guard(() => mayDropDirtyTabs(dirtyTabNames, confirm)), [dirtyTabNames, confirm]);
}
