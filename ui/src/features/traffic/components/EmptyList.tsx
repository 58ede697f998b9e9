// What the list shows while it has no rows: filtered out, listening, or nothing captured yet.
import styles from "./EmptyList.module.css";

export function EmptyList({ narrowing, running }: { narrowing: boolean; running: boolean }) {
  if (narrowing)
    return (
      <div className={styles.empty}>
        <p className={styles.title}>No sessions match the current filters</p>
        <p className={styles.text}>Try adjusting the search or removing some filters</p>
      </div>
    );
  if (running)
    return (
      <div className={styles.empty}>
        <p className={styles.title}>Listening for traffic…</p>
        <p className={styles.text}>
          Point an app or browser at the proxy — or enable the system proxy in the toolbar — and sessions will appear here in real time
        </p>
      </div>
    );
  return (
    <div className={styles.empty}>
      <p className={styles.title}>No sessions captured yet</p>
      <ol className={styles.steps}>
        <li>
          Press <span className={styles.start}>Start</span> in the toolbar to launch the proxy
        </li>
        <li>
          Enable <strong>System Proxy</strong> or configure your app to use it
        </li>
        <li>Install the CA certificate to decrypt HTTPS</li>
      </ol>
    </div>
  );
}
