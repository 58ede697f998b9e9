// Long tables draw only the rows near the view of the panel that scrolls them; the row holding the
// focus stays drawn, so typing in it never loses the caret when it scrolls away.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useState, type RefObject } from "react";
import { useFocusedRowKept } from "@/ui";

/** Below this many rows every row is drawn. */
export const ROWS_DRAWN_WHOLE = 100;
const ROW_HEIGHT = 33;

function scrollParentOf(element: HTMLElement): HTMLElement {
  for (let node = element.parentElement; node; node = node.parentElement) {
    if (/(auto|scroll|overlay)/.test(getComputedStyle(node).overflowY)) return node;
  }
  return document.scrollingElement as HTMLElement;
}

export function useRowWindow(count: number, body: RefObject<HTMLElement | null>) {
  const windowed = count >= ROWS_DRAWN_WHOLE;
  const [scroller, setScroller] = useState<{ element: HTMLElement; margin: number } | null>(null);
  const { rangeExtractor, trackFocus } = useFocusedRowKept();

  // Where the rows start inside the scrolling panel, taken again whenever a box between the two
  // changes size (what stands above the table may grow or shrink).
  useLayoutEffect(() => {
    const start = body.current;
    if (!windowed || !start) return setScroller(null);
    const element = scrollParentOf(start);
    const place = () => {
      const margin = start.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop;
      setScroller((current) => (current?.element === element && current.margin === margin ? current : { element, margin }));
    };
    place();
    const observer = new ResizeObserver(place);
    for (let node = start.parentElement; node && node !== element; node = node.parentElement) observer.observe(node);
    return () => observer.disconnect();
  }, [windowed, body]);

  const virtualizer = useVirtualizer({
    count,
    enabled: windowed && scroller !== null,
    getScrollElement: () => scroller?.element ?? null,
    estimateSize: () => ROW_HEIGHT,
    overscan: 12,
    scrollMargin: scroller?.margin ?? 0,
    rangeExtractor,
  });

  return { windowed: windowed && scroller !== null, virtualizer, trackFocus, margin: scroller?.margin ?? 0 };
}
