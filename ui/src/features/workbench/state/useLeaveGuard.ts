// The workbench ends when the route leaves "/" or the page goes away (reload, Back, a closed tab):
// its tabs go with it, so dirty ones ask first, and the workspaces' unsaved edits are saved before
// a sign-out takes the session away.
import { useCallback, useEffect, useRef } from "react";
import { useBlocker, type BlockerFunction } from "react-router-dom";
import { unsavedQuestion } from "../model/unsavedQuestion";
import type { Dialogs } from "./useDialogs";
import type { WorkspaceSync } from "./workspaceSync";

/** Asks before the dirty tabs are dropped: true when there are none or the user agreed. */
export function mayDropDirtyTabs(dirtyTabNames: () => string[], confirm: Dialogs["confirm"]): Promise<boolean> {
  const dirty = dirtyTabNames();
  return dirty.length === 0 ? Promise.resolve(true) : confirm(unsavedQuestion(dirty, true));
}

/** Returns what a sign-out runs first: true once the user may leave and the edits are saved. */
export function useLeaveGuard(dirtyTabNames: () => string[], confirm: Dialogs["confirm"], sync: WorkspaceSync): () => Promise<boolean> {
  // Once the user agreed, the navigation that follows is not asked about again.
  const agreed = useRef(false);
  const mayLeave = useCallback(async () => {
    if (agreed.current || dirtyTabNames().length === 0) return true;
    agreed.current = await mayDropDirtyTabs(dirtyTabNames, confirm);
    return agreed.current;
  }, [dirtyTabNames, confirm]);

  const shouldBlock = useCallback<BlockerFunction>(
    ({ currentLocation, nextLocation }) => !agreed.current && currentLocation.pathname !== nextLocation.pathname && dirtyTabNames().length > 0,
    [dirtyTabNames],
  );
  const blocker = useBlocker(shouldBlock);
  // The page's own question: browsers show their fixed text, never the page's.
  useEffect(() => {
    const askBeforeUnload = (event: BeforeUnloadEvent) => {
      if (dirtyTabNames().length === 0) return;
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", askBeforeUnload);
    return () => window.removeEventListener("beforeunload", askBeforeUnload);
  }, [dirtyTabNames]);
  const asking = useRef(false);
  useEffect(() => {
    if (blocker.state !== "blocked" || asking.current) return;
    asking.current = true;
    void mayLeave().then((yes) => {
      asking.current = false;
      if (yes) blocker.proceed();
      else blocker.reset();
    });
  }, [blocker, mayLeave]);

  return useCallback(async () => {
    if (!(await mayLeave())) return false;
    await sync.saveUnsaved();
    return true;
  }, [mayLeave, sync]);
}
