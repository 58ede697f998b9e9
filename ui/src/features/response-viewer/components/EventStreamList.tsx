// The events of a server-sent event stream: live while the request runs, and after it.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type UIEvent, type WheelEvent } from "react";
import type { StreamEvent } from "@/features/sending";
import { VirtualList } from "@/ui";
import { eventCountLabel, expandedData, isNearEnd } from "../model/streamRows";
import styles from "./EventStreamList.module.css";

export interface EventStreamListProps {
  events: StreamEvent[];
  live: boolean;
}

const ROW_ESTIMATE_PX = 52;

function EventRow({ event, expanded, onToggle }: { event: StreamEvent; expanded: boolean; onToggle: () => void }) {
  return (
    // Enter on the list's current row toggles it too (onActivate below); a double click must not.
    <div className={styles.row} data-event-row={event.seq} aria-expanded={expanded} onClick={onToggle} onDoubleClick={(e) => e.stopPropagation()}>
      <div className={styles.meta}>
        <span className={styles.seq}>#{event.seq}</span>
        <span className={styles.at}>+{event.at}ms</span>
        {event.event !== "message" && <span className={styles.type}>{event.event}</span>}
        {event.id !== "" && <span className={styles.id}>id {event.id}</span>}
      </div>
      <pre className={expanded ? styles.dataExpanded : styles.data}>{expanded ? expandedData(event.data) : event.data}</pre>
    </div>
  );
}

const UPWARD_KEYS = new Set(["ArrowUp", "PageUp", "Home"]);

/**
 * A live list keeps its end in view while the user stays within reach of it. Only the user stops
 * that (a wheel or key upwards, or dragging the scroll bar away from the end): rows measured taller
 * than estimated also move the end away, and must not.
 */
function useFollowEnd(live: boolean, count: number) {
  const body = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const dragging = useRef(false);
  const lastTop = useRef(0);
  const scroller = () => body.current?.querySelector<HTMLElement>('[role="listbox"]') ?? null;

  // One plain write to the end, again once the new rows are measured; the list's own animated
  // scroll to an index would go on pulling downwards for a while after the user scrolled up.
  useEffect(() => {
    const element = scroller();
    if (!live || !element || count === 0) return;
    const toEnd = () => {
      if (following.current) element.scrollTop = element.scrollHeight;
    };
    toEnd();
    const frame = requestAnimationFrame(toEnd);
    return () => cancelAnimationFrame(frame);
  }, [live, count]);

  const handlers = {
    // Only a scroll downwards resumes the following: a smooth scroll upwards passes near the end first.
    onScrollCapture: (event: UIEvent<HTMLDivElement>) => {
      const element = scroller();
      if (event.target !== element || !element) return;
      const downwards = element.scrollTop > lastTop.current;
      lastTop.current = element.scrollTop;
      if (!isNearEnd(element)) {
        if (dragging.current) following.current = false;
      } else if (downwards) following.current = true;
    },
    onWheelCapture: (event: WheelEvent<HTMLDivElement>) => {
      if (event.deltaY < 0) following.current = false;
    },
    onKeyDownCapture: (event: KeyboardEvent<HTMLDivElement>) => {
      if (UPWARD_KEYS.has(event.key)) following.current = false;
    },
    // A press on the scroller itself, not on a row, is on its scroll bar.
    onPointerDownCapture: (event: PointerEvent<HTMLDivElement>) => {
      dragging.current = event.target === scroller();
    },
    onPointerUpCapture: () => {
      dragging.current = false;
    },
  };
  return { body, handlers };
}

export function EventStreamList({ events, live }: EventStreamListProps) {
  const { body, handlers } = useFollowEnd(live, events.length);
  // Held by the event itself: numbers start again with every send, the event objects do not.
  const [expanded, setExpanded] = useState<ReadonlySet<StreamEvent>>(new Set());

  const toggle = (event: StreamEvent) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(event)) next.add(event);
      return next;
    });

  return (
    <div className={styles.list}>
      <div className={styles.header}>
        {live && <span className={styles.liveDot} aria-hidden="true" />}
        <span>{eventCountLabel(events.length)}</span>
        {live && <span className={styles.receiving}>recebendo…</span>}
      </div>
      <div ref={body} className={styles.body} {...handlers}>
        <VirtualList
          aria-label="Events"
          className={styles.scroller}
          count={events.length}
          estimateSize={ROW_ESTIMATE_PX}
          getItemKey={(index) => events[index].seq}
          onActivate={(index) => toggle(events[index])}
          renderItem={(index) => <EventRow event={events[index]} expanded={expanded.has(events[index])} onToggle={() => toggle(events[index])} />}
        />
      </div>
    </div>
  );
}
