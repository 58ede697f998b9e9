// The response's header bar: status, time, size, the error explanation and the download.
import { ExplainErrorButton, type ErrorExplanation } from "@/features/assistant";
import { Download, IconButton } from "@/ui";
import type { ResponseRecord } from "@/features/sending";
import { bodyText, contentKind, downloadFileName } from "../model/content";
import { formatSize, formatTime, statusLabel, statusTone } from "../model/statusLine";
import { saveTextFile } from "./saveTextFile";
import styles from "./ResponseViewer.module.css";

export function StatusBar({ response, explanation }: { response: ResponseRecord; explanation: ErrorExplanation }) {
  const body = bodyText(response);
  const download = () => saveTextFile(body, downloadFileName(contentKind(response.headers), Date.now()));
  return (
    <div className={styles.statusBar}>
      <span className={styles.status} data-tone={statusTone(response.status)}>
        <span className={styles.dot} aria-hidden="true" />
        <span className={styles.statusCode}>{statusLabel(response.status)}</span>
        <span>{response.statusText}</span>
      </span>
      <span className={styles.metric} title="Response time">
        {formatTime(response.time)}
      </span>
      <span className={styles.metric} title="Response size">
        {formatSize(response.size)}
      </span>
      <span className={styles.spacer} />
      {response.status >= 400 && <ExplainErrorButton explanation={explanation} status={response.status} body={body} />}
      <IconButton size="sm" label="Download response" icon={<Download size={14} />} onClick={download} />
    </div>
  );
}
