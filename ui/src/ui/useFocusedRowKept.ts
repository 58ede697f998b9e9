// A windowed list keeps drawing the row that holds the focus, so typing or tabbing in it never
// loses the focus when the row scrolls out of view.
import { defaultRangeExtractor, type Range } from "@tanstack/react-virtual";
import { useCallback, useRef, type FocusEvent } from "react";

/** The virtualizer's `rangeExtractor`, and the focus handlers to put on the element holding the rows (each row carries `data-index`). */
export function useFocusedRowKept() {
  const focusedIndex = useRef<number | null>(null);
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const focused = focusedIndex.current;
    if (focused === null || focused >= range.count || indexes.includes(focused)) return indexes;
    return [...indexes, focused].sort((a, b) => a - b);
  }, []);
  const trackFocus = {
    onFocus: (event: FocusEvent<HTMLElement>) => {
      const row = (event.target as HTMLElement).closest<HTMLElement>("[data-index]");
      focusedIndex.current = row ? Number(row.dataset.index) : null;
    },
    onBlur: (event: FocusEvent<HTMLElement>) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) focusedIndex.current = null;
    },
  };
  return { rangeExtractor, trackFocus };
}
