import * as RadixTabs from "@radix-ui/react-tabs";
import { useCallback, useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { ChevronLeft, ChevronRight } from "./icons";
import styles from "./Tabs.module.css";

interface TabsProps {
  value?: string;
  defaultValue?: string;
  onValueChange?: (value: string) => void;
  children: ReactNode;
  className?: string;
}

/** A set of tabs: arrow keys move between them and select as they go. */
export function Tabs({ value, defaultValue, onValueChange, children, className }: TabsProps) {
  return (
    <RadixTabs.Root
      value={value}
      defaultValue={defaultValue}
      onValueChange={onValueChange}
      className={[styles.root, className].filter(Boolean).join(" ")}
    >
      {children}
    </RadixTabs.Root>
  );
}

interface HiddenEdges {
  /** The tabs are wider than the strip: its chevrons are shown. */
  overflowing: boolean;
  before: boolean;
  after: boolean;
}

/**
 * Whether the tabs overflow their strip, and whether tabs are hidden before and after what the
 * list shows. The overflow is read against the room the tabs would have without the chevrons, so
 * showing them cannot undo the reason they are shown.
 */
function useHiddenEdges(strip: RefObject<HTMLElement | null>, list: RefObject<HTMLElement | null>): HiddenEdges {
  const [edges, setEdges] = useState<HiddenEdges>({ overflowing: false, before: false, after: false });
  const shown = useRef(edges);
  const measure = useCallback(() => {
    const outer = strip.current;
    const element = list.current;
    if (!outer || !element) return;
    // Against the room the list has without the chevrons (the strip may be as wide as its
    // content); one pixel of slack: widths are fractional and scrollLeft is rounded.
    const chevrons = outer.clientWidth - element.offsetWidth;
    const overflowing = element.scrollWidth > element.clientWidth + chevrons + 1;
    const before = overflowing && element.scrollLeft > 1;
    const after = overflowing && element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
    // Set only on a change: this runs after every render, and an update per render never ends.
    const current = shown.current;
    if (current.overflowing === overflowing && current.before === before && current.after === after) return;
    shown.current = { overflowing, before, after };
    setEdges(shown.current);
  }, [strip, list]);
  // Measured when the strip or a tab changes size (a count or marker appears), after layout: a
  // read of widths after every render would force a layout each time the screen updates.
  const observer = useRef<ResizeObserver | null>(null);
  useEffect(() => {
    const element = list.current;
    if (!element || !strip.current) return;
    // Without ResizeObserver (jsdom has none) the window's resizes stand in for the pane's.
    const watcher = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer.current = watcher;
    if (watcher) watcher.observe(strip.current);
    else window.addEventListener("resize", measure);
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    return () => {
      watcher?.disconnect();
      observer.current = null;
      window.removeEventListener("resize", measure);
      element.removeEventListener("scroll", measure);
    };
  }, [strip, list, measure]);
  // Tabs come and go: each is watched (watching one already watched changes nothing).
  useEffect(() => {
    const watcher = observer.current;
    if (!watcher || !list.current) return;
    for (const tab of list.current.children) watcher.observe(tab);
  });
  return edges;
}

/**
 * The row of tabs. When they do not fit, it scrolls sideways and shows a chevron at each end,
 * enabled while tabs are hidden on that side, so every tab stays in reach with the pointer as well
 * as with the arrow keys.
 */
export function TabList({ children, "aria-label": label, className }: { children: ReactNode; "aria-label": string; className?: string }) {
  const strip = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const { overflowing, before, after } = useHiddenEdges(strip, list);
  const scroll = (direction: -1 | 1) => {
    const element = list.current;
    element?.scrollBy({ left: direction * Math.max(48, element.clientWidth * 0.6), behavior: "smooth" });
  };
  return (
    <div ref={strip} className={[styles.strip, className].filter(Boolean).join(" ")}>
      {overflowing && (
        <button type="button" tabIndex={-1} disabled={!before} aria-label={`Scroll ${label} tabs left`} className={styles.scroll} onClick={() => scroll(-1)}>
          <ChevronLeft size={14} aria-hidden="true" />
        </button>
      )}
      <RadixTabs.List ref={list} aria-label={label} className={styles.list}>
        {children}
      </RadixTabs.List>
      {overflowing && (
        <button type="button" tabIndex={-1} disabled={!after} aria-label={`Scroll ${label} tabs right`} className={styles.scroll} onClick={() => scroll(1)}>
          <ChevronRight size={14} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}

interface TabProps {
  value: string;
  children: ReactNode;
  /** A number shown after the label (headers, cookies, tests...); hidden when absent. */
  count?: number;
  /** A small dot after the label: the tab holds something worth a look. */
  marker?: boolean;
  disabled?: boolean;
}

export function Tab({ value, children, count, marker, disabled }: TabProps) {
  return (
    <RadixTabs.Trigger value={value} disabled={disabled} className={styles.tab}>
      <span>{children}</span>
      {count !== undefined && <span className={styles.count}>{count}</span>}
      {marker && <span className={styles.marker} aria-label="has content" />}
    </RadixTabs.Trigger>
  );
}

export function TabPanel({ value, children, className }: { value: string; children: ReactNode; className?: string }) {
  return (
    <RadixTabs.Content value={value} className={[styles.panel, className].filter(Boolean).join(" ")}>
      {children}
    </RadixTabs.Content>
  );
}
