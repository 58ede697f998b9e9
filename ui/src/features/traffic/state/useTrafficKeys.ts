// The screen's keys, listened to on the whole window while it is shown.
import { useEffect, useRef, type RefObject } from "react";
import { keyAction, type KeyAction, type KeyContext, type KeyTarget } from "../model/keys";

function keyTarget(target: EventTarget | null, search: HTMLInputElement | null): KeyTarget {
  if (target !== null && target === search) return "search";
  if (!(target instanceof HTMLElement)) return "other";
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return "editable";
  return target instanceof HTMLInputElement ? "editable" : "other";
}

export function useTrafficKeys(
  searchRef: RefObject<HTMLInputElement | null>,
  context: Omit<KeyContext, "key" | "target">,
  apply: (action: KeyAction) => void,
): void {
  const latest = useRef({ context, apply });
  latest.current = { context, apply };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const action = keyAction({ ...latest.current.context, key: event.key, target: keyTarget(event.target, searchRef.current) });
      // The open menu closes itself on Escape, unless the key is marked as handled here.
      if (!action || action.kind === "close-menu") return;
      event.preventDefault();
      // The list moves its own row on arrows too; the screen's rule wins.
      if (event.key === "ArrowDown" || event.key === "ArrowUp") event.stopPropagation();
      latest.current.apply(action);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [searchRef]);
}
