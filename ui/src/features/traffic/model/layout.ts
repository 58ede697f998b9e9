// Sizes the traffic screen keeps inside bounds.

const MENU_WIDTH_ROOM = 210;
const MENU_HEIGHT_ROOM = 190;

/** The context menu's corner, moved left and up so that it stays inside the window. */
export function menuPosition(x: number, y: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  return { x: Math.min(x, windowWidth - MENU_WIDTH_ROOM), y: Math.min(y, windowHeight - MENU_HEIGHT_ROOM) };
}

export const MIN_INSPECTOR_WIDTH = 280;

/** The inspector's width for a pointer at `pointerX`: at least 280 pixels, at most 70% of the area. */
export function inspectorWidth(pointerX: number, areaLeft: number, areaWidth: number): number {
  const wanted = areaLeft + areaWidth - pointerX;
  return Math.round(Math.max(MIN_INSPECTOR_WIDTH, Math.min(areaWidth * 0.7, wanted)));
}

/** The split's upper share for a pointer at `pointerY`, between 0.15 and 0.85. */
export function splitRatio(pointerY: number, paneTop: number, paneHeight: number): number {
  if (paneHeight <= 0) return 0.5;
  return Math.max(0.15, Math.min(0.85, (pointerY - paneTop) / paneHeight));
}

/** The list counts as scrolled away when its bottom is more than 50 pixels below the visible bottom. */
export function isScrolledAway(scrollTop: number, clientHeight: number, scrollHeight: number): boolean {
  return scrollHeight - (scrollTop + clientHeight) > 50;
}
