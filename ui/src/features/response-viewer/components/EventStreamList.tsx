// The events of a server-sent event stream: live while the request runs, and after it.
import { useEffect, useRef, useState, type UIEvent } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { StreamEvent } from "@/features/sending";
import { eventCountLabel, expandedData, isNearEnd } from "../model/streamRows";
import styles from "./EventStreamList.module.css";

export interface EventStreamListProps {
  events: StreamEvent[];
  live: boolean;
}

const ROW_ESTIMATE_PX = 52;

function EventRow({ event, expanded, onToggle }: { event: StreamEvent; expanded: boolean; onToggle: () => void }) {
  return (
    <div className={styles.row} data-event-row={event.seq} aria-expanded={expanded} onClick={onToggle}>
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

export function EventStreamList({ events, live }: EventStreamListProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  // Held by the event itself: numbers start again with every send, the event objects do not.
  const [expanded, setExpanded] = useState<ReadonlySet<StreamEvent>>(new Set());

  const virtualizer = useVirtualizer({
    count: events.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE_PX,
    getItemKey: (index) => events[index].seq,
    overscan: 8,
  });

  useEffect(() => {
    if (live && following.current && events.length > 0) virtualizer.scrollToIndex(events.length - 1, { align: "end" });
  }, [live, events.length, virtualizer]);

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    following.current = isNearEnd(event.currentTarget);
  };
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
      <div ref={scrollRef} className={styles.scroller} onScroll={onScroll} role="list" aria-label="Events">
        <div className={styles.sizer} style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const event = events[item.index];
            return (
              <div
                key={item.key}
                role="listitem"
                data-index={item.index}
                ref={virtualizer.measureElement}
                className={styles.slot}
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <EventRow event={event} expanded={expanded.has(event)} onToggle={() => toggle(event)} />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
