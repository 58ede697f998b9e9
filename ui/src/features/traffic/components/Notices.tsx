// The lines under the toolbar: a failed certificate install or system-proxy switch, and the system proxy's hint.
import { IconButton, X } from "@/ui";
import styles from "./Notices.module.css";

export function FailureLine({ error, onDismiss }: { error: string; onDismiss(): void }) {
  return (
    <div className={styles.error} role="alert">
      <span className={styles.text}>{error}</span>
      <IconButton label="Dismiss" size="sm" icon={<X size={12} />} onClick={onDismiss} noTooltip />
    </div>
  );
}

export function SystemProxyHint({ onHide }: { onHide(): void }) {
  return (
    <div className={styles.hint} role="status">
      <span className={styles.text}>
        System proxy active. Apps already running (e.g. Visual Studio, terminals) must be <strong>restarted</strong> to route traffic
        through the proxy.
      </span>
      <IconButton label="Hide" size="sm" icon={<X size={12} />} onClick={onHide} noTooltip />
    </div>
  );
}
