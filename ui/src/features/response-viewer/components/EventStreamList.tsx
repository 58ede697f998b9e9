// The events of a server-sent event stream: live while the request runs, and after it.
import { useEffect, useRef, useState, type UIEvent } from "react";
import type { StreamEvent } from "@/features/sending";
import { VirtualList, type VirtualListHandle } from "@/ui";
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

export function EventStreamList({ events, live }: EventStreamListProps) {
  const list = useRef<VirtualListHandle>(null);
  const following = useRef(true);
  // Held by the event itself: numbers start again with every send, the event objects do not.
  const [expanded, setExpanded] = useState<ReadonlySet<StreamEvent>>(new Set());

  useEffect(() => {
    if (live && following.current && events.length > 0) list.current?.scrollToIndex(events.length - 1, "end");
  }, [live, events.length]);

  // The list's own scroller reports here: scrolling up stops the following, the end resumes it.
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    if (event.target instanceof HTMLElement) following.current = isNearEnd(event.target);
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
      <div className={styles.body} onScrollCapture={onScroll}>
        <VirtualList
          ref={list}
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
