// The window has no frame and WebKitGTK knows no app-region CSS: a press of the main button on a
// drag region asks the shell to move the window. Controls inside a region never start a drag.
import type { MouseEvent } from "react";
import { currentWindow } from "@/lib/bridge/shell";

const NO_DRAG = ".app-region-no-drag, input, textarea, select, button, a, [contenteditable]:not([contenteditable='false'])";

interface Closest {
  closest(selector: string): unknown;
}

export function startsWindowDrag(target: Closest | null, button: number): boolean {
  if (button !== 0 || !target) return false;
  return target.closest(".app-region-drag") !== null && target.closest(NO_DRAG) === null;
}

export function onDragRegionMouseDown(event: MouseEvent): void {
  const target = event.target instanceof Element ? event.target : null;
  if (!startsWindowDrag(target, event.button)) return;
  event.preventDefault();
  currentWindow()
    .startDragging()
    .catch((error) => console.error("Failed to start dragging the window:", error));
}
