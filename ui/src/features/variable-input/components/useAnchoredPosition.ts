// Where a pop-over drawn in a portal sits: under its anchor, or above it when the room below is
// too small; followed on scroll and resize, so it never gets clipped by a table cell or scroll area.
import { useLayoutEffect, useState, type RefObject } from "react";

export interface AnchoredPosition {
  left: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
}

const GAP = 4;
const MARGIN = 8;
const MIN_ROOM = 160;
const POPOVER_MIN_WIDTH = 250;

function place(anchor: HTMLElement): AnchoredPosition {
  const rect = anchor.getBoundingClientRect();
  const left = Math.max(MARGIN, Math.min(rect.left, window.innerWidth - POPOVER_MIN_WIDTH - MARGIN));
  const below = window.innerHeight - rect.bottom - GAP - MARGIN;
  const above = rect.top - GAP - MARGIN;
  if (below < MIN_ROOM && above > below) return { left, bottom: window.innerHeight - rect.top + GAP, maxHeight: above };
  return { left, top: rect.bottom + GAP, maxHeight: Math.max(below, MIN_ROOM) };
}

/** The place of a pop-over that is shown while the component calling this is mounted. */
export function useAnchoredPosition(anchor: RefObject<HTMLElement | null>): AnchoredPosition | null {
  const [position, setPosition] = useState<AnchoredPosition | null>(null);
  useLayoutEffect(() => {
    const element = anchor.current;
    if (!element) return;
    const update = () => setPosition(place(element));
    update();
    window.addEventListener("scroll", update, true);
    window.addEventListener("resize", update);
    return () => {
      window.removeEventListener("scroll", update, true);
      window.removeEventListener("resize", update);
    };
  }, [anchor]);
  return position;
}
