import { useVirtualizer } from "@tanstack/react-virtual";
import { forwardRef, useId, useImperativeHandle, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { nextActiveIndex } from "./listKeys";
import styles from "./VirtualList.module.css";

export interface VirtualListHandle {
  scrollToIndex: (index: number, align?: "start" | "center" | "end" | "auto") => void;
}

export interface VirtualListProps {
  count: number;
  /** Expected row height in pixels; rows are measured once drawn, unless `fixedSize`. */
  estimateSize: number | ((index: number) => number);
  /**
   * Every row is exactly `estimateSize` high, so none is measured: a measure forces a layout for
   * each row drawn anew, which costs a list that gains rows in bursts (a live log) a stall.
   */
  fixedSize?: boolean;
  renderItem: (index: number) => ReactNode;
  "aria-label": string;
  /** Rows drawn beyond the visible ones, each way. */
  overscan?: number;
  /** Stable key of a row (an id), so rows keep their state when items are added in front. */
  getItemKey?: (index: number) => string | number;
  /** The keyboard's current row; uncontrolled when absent. */
  activeIndex?: number;
  onActiveIndexChange?: (index: number) => void;
  /** Enter on the current row, or a double click. */
  onActivate?: (index: number) => void;
  className?: string;
}

/**
 * Draws only the rows in view. The list takes focus as one stop; arrow keys, Page Up/Down,
 * Home and End move the current row, which stays scrolled into view.
 */
export const VirtualList = forwardRef<VirtualListHandle, VirtualListProps>(function VirtualList(
  { count, estimateSize, fixedSize = false, renderItem, overscan = 8, getItemKey, activeIndex, onActiveIndexChange, onActivate, className, ...aria },
  ref,
) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const rowId = useId();
  const [ownActive, setOwnActive] = useState(-1);
  const active = activeIndex ?? ownActive;
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: typeof estimateSize === "number" ? () => estimateSize : estimateSize,
    overscan,
    getItemKey,
  });
  useImperativeHandle(ref, () => ({ scrollToIndex: (index, align = "auto") => virtualizer.scrollToIndex(index, { align }) }), [virtualizer]);

  const pageRows = () => Math.max(1, virtualizer.getVirtualItems().length - 2 * overscan);
  const setActive = (index: number) => {
    setOwnActive(index);
    onActiveIndexChange?.(index);
    virtualizer.scrollToIndex(index, { align: "auto" });
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Enter" && active >= 0 && active < count) {
      event.preventDefault();
      onActivate?.(active);
      return;
    }
    const next = nextActiveIndex(event.key, active, count, pageRows());
    if (next === null) return;
    event.preventDefault();
    setActive(next);
  };

  return (
    <div
      ref={scrollRef}
      role="listbox"
      tabIndex={0}
      aria-label={aria["aria-label"]}
      aria-activedescendant={active >= 0 && active < count ? `${rowId}-${active}` : undefined}
      className={[styles.scroller, className].filter(Boolean).join(" ")}
      onKeyDown={onKeyDown}
    >
      <div className={styles.sizer} style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => (
          <div
            key={row.key}
            id={`${rowId}-${row.index}`}
            role="option"
            aria-selected={row.index === active}
            aria-setsize={count}
            aria-posinset={row.index + 1}
            data-index={row.index}
            ref={fixedSize ? undefined : virtualizer.measureElement}
            className={[styles.row, row.index === active && styles.active].filter(Boolean).join(" ")}
            style={{ transform: `translateY(${row.start}px)` }}
            onClick={() => setActive(row.index)}
            onDoubleClick={() => onActivate?.(row.index)}
          >
            {renderItem(row.index)}
          </div>
        ))}
      </div>
    </div>
  );
});
