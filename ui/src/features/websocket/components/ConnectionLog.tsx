// The time-stamped log of one connection, following its end while the user is there.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState } from "react";
import { ArrowDown, ArrowUp } from "@/ui";
import { entryText, entryTime, expandedText, isMessageEntry, type WsConnectionState, type WsLogEntry } from "../model/wsLog";
import styles from "./WebSocketPanel.module.css";

/** How close to the end a scroll position still counts as following it. */
const FOLLOW_SLACK_PX = 24;

function StatusText({ entry }: { entry: WsLogEntry }) {
  return (
    <>
      <time className={styles.time}>{entryTime(entry.at)}</time>
      <span>{entryText(entry)}</span>
    </>
  );
}

function MessageText({ entry, expanded, onToggle }: { entry: WsLogEntry; expanded: boolean; onToggle: () => void }) {
  const sent = entry.kind === "sent";
  return (
    <>
      <time className={styles.time}>{entryTime(entry.at)}</time>
      {sent ? <ArrowUp size={14} className={styles.up} aria-label="enviada" /> : <ArrowDown size={14} className={styles.down} aria-label="recebida" />}
      <button type="button" className={`${styles.message} ${expanded ? styles.expanded : ""}`} aria-expanded={expanded} onClick={onToggle}>
        {expanded ? expandedText(entry) : entryText(entry)}
      </button>
    </>
  );
}

const lineClass = (entry: WsLogEntry) =>
  [styles.entry, !isMessageEntry(entry) && (entry.kind === "error" ? styles.errorLine : styles.statusLine)].filter(Boolean).join(" ");

/** One line of 18 px plus its padding; expanded rows are measured once drawn. */
const ROW_ESTIMATE_PX = 24;

// Only the rows in view are drawn: a busy socket keeps thousands of entries and adds hundreds a frame.
export function ConnectionLog({ state }: { state: WsConnectionState }) {
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  const scrollRef = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const { log } = state;
  const virtualizer = useVirtualizer({
    count: log.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE_PX,
    getItemKey: (index) => log[index].seq,
    overscan: 12,
  });

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (element && following.current) element.scrollTop = element.scrollHeight;
  }, [log]);

  const onScroll = () => {
    const element = scrollRef.current;
    if (element) following.current = element.scrollHeight - element.scrollTop - element.clientHeight <= FOLLOW_SLACK_PX;
  };
  const toggle = (seq: number) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(seq)) next.add(seq);
      return next;
    });

  if (log.length === 0)
    return (
      <div className={styles.empty}>
        {state.status === "idle" ? "Clique em Connect para abrir a conexão. Headers e Auth desta aba vão no handshake." : "Nenhuma mensagem ainda."}
      </div>
    );
  return (
    <div ref={scrollRef} className={styles.log} onScroll={onScroll}>
      <ol className={styles.entries} aria-label="Log" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => {
          const entry = log[row.index];
          return (
            <li
              key={row.key}
              ref={virtualizer.measureElement}
              data-index={row.index}
              data-kind={entry.kind}
              className={lineClass(entry)}
              style={{ transform: `translateY(${row.start}px)` }}
            >
              {isMessageEntry(entry) ? <MessageText entry={entry} expanded={expanded.has(entry.seq)} onToggle={() => toggle(entry.seq)} /> : <StatusText entry={entry} />}
            </li>
          );
        })}
      </ol>
    </div>
  );
}
