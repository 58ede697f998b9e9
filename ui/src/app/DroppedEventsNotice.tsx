import { useEffect, useSyncExternalStore } from "react";
import { Button, TriangleAlert } from "@/ui";
import { droppedEvents as pageStore, droppedEventsMessage, watchDroppedEvents, type DroppedEvents } from "./droppedEvents";
import styles from "./NoticeBar.module.css";

/** A full-width bar above every page once the back end had to drop live events for it. */
export function DroppedEventsNotice({ store = pageStore, watch = true }: { store?: DroppedEvents; watch?: boolean }) {
  useEffect(() => (watch ? watchDroppedEvents(store) : undefined), [store, watch]);
  const total = useSyncExternalStore(store.subscribe, store.total);
  if (total === 0) return null;
  return (
    <div role="status" className={`${styles.notice} ${styles.warning}`}>
      <TriangleAlert size={16} className={styles.icon} aria-hidden="true" />
      <p className={styles.text}>
        <strong className={styles.message}>{droppedEventsMessage(total)}</strong>
        <span className={styles.detail}>Mock logs and captured traffic may be missing entries.</span>
      </p>
      <Button size="sm" variant="outline" className={styles.action} onClick={store.dismiss}>
        Dismiss
      </Button>
    </div>
  );
}
