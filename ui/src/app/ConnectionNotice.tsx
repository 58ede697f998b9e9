import { useSyncExternalStore } from "react";
import { connectionStatus, subscribeConnection, type ConnectionState } from "@/lib/bridge/bridge";
import { Button, TriangleAlert } from "@/ui";
import styles from "./NoticeBar.module.css";

interface Notice {
  message: string;
  detail?: string;
  reload: boolean;
}

const NO_VALID_TOKEN: Notice = {
  message: "This page has no valid access token. Open the address Quorvelin printed.",
  detail: "Until then nothing can be sent, saved or loaded from this page.",
  reload: false,
};

/** What the page tells the user in each connection state; null while all is well. */
export function noticeFor(state: ConnectionState): Notice | null {
  switch (state) {
    case "closed":
      return { message: "The connection to Quorvelin was closed.", reload: true };
    case "refused":
    case "no-token":
      return NO_VALID_TOKEN;
    case "connecting":
    case "open":
    case "no-back-end":
      return null;
  }
}

/** A full-width bar above every page when the page has lost, or never had, its back end. */
export function ConnectionNotice() {
  const state = useSyncExternalStore(subscribeConnection, connectionStatus);
  const notice = noticeFor(state);
  if (!notice) return null;
  return (
    <div role="alert" className={`${styles.notice} ${styles.danger}`} data-connection={state}>
      <TriangleAlert size={16} className={styles.icon} aria-hidden="true" />
      <p className={styles.text}>
        <strong className={styles.message}>{notice.message}</strong>
        {notice.detail && <span className={styles.detail}>{notice.detail}</span>}
      </p>
      {notice.reload && (
        <Button size="sm" variant="outline" className={styles.action} onClick={() => window.location.reload()}>
          Reload
        </Button>
      )}
    </div>
  );
}
