// The history tab: the workspace's sent requests, newest first.
import type { HistoryEntry } from "@/features/workspace";
import { historyLabel, methodColor, shortMethod } from "../model/labels";
import styles from "./CollectionSidebar.module.css";

export function HistoryList({ history, onSelect }: { history: HistoryEntry[]; onSelect(entry: HistoryEntry): void }) {
  if (history.length === 0) return <p className={styles.emptyState}>No request history</p>;
  return (
    <ul className={styles.history} aria-label="Request history">
      {history.map((entry) => (
        <li key={entry.id}>
          <button type="button" className={styles.historyEntry} onClick={() => onSelect(entry)}>
            <span className={styles.historyMethod} style={{ color: methodColor(entry.method) }}>
              {shortMethod(entry.method)}
            </span>
            <span className={styles.historyUrl}>{historyLabel(entry)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}
