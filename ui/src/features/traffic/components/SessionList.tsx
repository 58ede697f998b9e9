// The live session list: a header row, the virtualised rows, the floating "new sessions" button.
import { forwardRef, useCallback, useEffect, useImperativeHandle, useRef, useState, type UIEvent } from "react";
import { ArrowDown, Checkbox, VirtualList, type VirtualListHandle } from "@/ui";
import type { SessionSummary } from "../model/records";
import type { SessionActions } from "../model/sessionActions";
import { isScrolledAway } from "../model/scrolling";
import { SessionRow } from "./SessionRow";
import styles from "./SessionList.module.css";

export const ROW_HEIGHT = 28;

export interface SessionListHandle {
  scrollToSession(index: number): void;
}

interface SessionListProps {
  sessions: readonly SessionSummary[];
  selectedId: string | null;
  onSelect(id: string): void;
  ticked: ReadonlySet<string>;
  onTick(id: string, ticked: boolean): void;
  onTickAll(): void;
  onMenuOpenChange(open: boolean): void;
  actions: SessionActions;
}

export const SessionList = forwardRef<SessionListHandle, SessionListProps>(function SessionList(
  { sessions, selectedId, onSelect, ticked, onTick, onTickAll, onMenuOpenChange, actions },
  ref,
) {
  const list = useRef<VirtualListHandle>(null);
  const away = useRef(false);
  const [newCount, setNewCount] = useState(0);
  const lastCount = useRef(sessions.length);
  // One key function for the list's whole life: a new one makes the list work out every row's place again.
  const current = useRef(sessions);
  current.current = sessions;
  const keyOf = useCallback((index: number) => current.current[index].id, []);

  useImperativeHandle(ref, () => ({ scrollToSession: (index) => list.current?.scrollToIndex(index, "auto") }), []);

  const scrollToBottom = useCallback(() => {
    if (sessions.length > 0) list.current?.scrollToIndex(sessions.length - 1, "end");
    setNewCount(0);
  }, [sessions.length]);

  // Stay with the newest rows unless the user has scrolled away; then count what came meanwhile.
  useEffect(() => {
    const added = sessions.length - lastCount.current;
    lastCount.current = sessions.length;
    if (added === 0) return;
    if (!away.current) scrollToBottom();
    else if (added > 0) setNewCount((count) => count + added);
  }, [sessions.length, scrollToBottom]);

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const scroller = event.target as HTMLElement;
    away.current = isScrolledAway(scroller.scrollTop, scroller.clientHeight, scroller.scrollHeight);
    if (!away.current) setNewCount(0);
  };

  const selectedIndex = selectedId === null ? -1 : sessions.findIndex((session) => session.id === selectedId);
  const allTicked = sessions.length > 0 && sessions.every((session) => ticked.has(session.id));

  return (
    <div className={styles.list}>
      <div className={`${styles.row} ${styles.header}`} role="row">
        <span className={styles.tick} title={allTicked ? "Deselect all" : "Select all visible sessions"}>
          <Checkbox checked={allTicked} onCheckedChange={onTickAll} aria-label={allTicked ? "Deselect all" : "Select all visible sessions"} />
        </span>
        <span className={styles.sequence}>#</span>
        <span>Method</span>
        <span>Proto</span>
        <span>Status</span>
        <span>Host</span>
        <span>Path</span>
        <span>Type</span>
        <span className={styles.size}>Size</span>
        <span className={styles.time}>Time</span>
      </div>
      <div className={styles.body} onScrollCapture={onScroll}>
        <VirtualList
          ref={list}
          count={sessions.length}
          estimateSize={ROW_HEIGHT}
          overscan={12}
          aria-label="Sessions"
          getItemKey={keyOf}
          activeIndex={selectedIndex}
          onActiveIndexChange={(index) => onSelect(sessions[index].id)}
          className={styles.scroller}
          renderItem={(index) => {
            const session = sessions[index];
            return (
              <SessionRow
                session={session}
                selected={session.id === selectedId}
                ticked={ticked.has(session.id)}
                onTick={onTick}
                onMenuOpenChange={onMenuOpenChange}
                actions={actions}
              />
            );
          }}
        />
        {newCount > 0 && (
          <button type="button" className={styles.newSessions} onClick={scrollToBottom}>
            <ArrowDown size={12} /> {newCount} new session{newCount > 1 ? "s" : ""}
          </button>
        )}
      </div>
    </div>
  );
});
