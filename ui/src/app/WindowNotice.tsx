import { useEffect, useState } from "react";
import { z } from "zod";
import { subscription } from "@/lib/bridge/bridge";
import { listenChecked } from "@/lib/wire";
import { Button, CircleCheck, TriangleAlert } from "@/ui";
import styles from "./NoticeBar.module.css";

// What the desktop window tells the user: where a download was saved or why it was not, and
// that the page was loaded again after its process ended.
const noticeSchema = z.object({ message: z.string(), detail: z.string(), failed: z.boolean() });
type Notice = z.infer<typeof noticeSchema>;

/** A full-width bar above every page with the window's latest notice, until dismissed. */
export function WindowNotice() {
  const [notice, setNotice] = useState<Notice | null>(null);
  useEffect(() => subscription("window://notice", listenChecked("window://notice", noticeSchema, (message) => setNotice(message.payload))), []);
  if (notice === null) return null;
  const Icon = notice.failed ? TriangleAlert : CircleCheck;
  return (
    <div role="status" className={`${styles.notice} ${notice.failed ? styles.danger : styles.warning}`}>
      <Icon size={16} className={styles.icon} aria-hidden="true" />
      <p className={styles.text}>
        <strong className={styles.message}>{notice.message}</strong>
        <span className={styles.detail}>{notice.detail}</span>
      </p>
      <Button size="sm" variant="outline" className={styles.action} onClick={() => setNotice(null)}>
        Dismiss
      </Button>
    </div>
  );
}
