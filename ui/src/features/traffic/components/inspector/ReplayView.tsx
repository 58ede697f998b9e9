// The replay's line above the response pane, and the replay's answer shown in place of the captured one.
import { capturedHeader } from "../../model/headers";
import { inspectorStatusTone } from "../../model/format";
import type { ReplayResult } from "../../model/replay";
import { BodyViewer } from "./BodyViewer";
import { HeaderTable } from "./HeaderTable";
import styles from "./Inspector.module.css";
import tones from "../tones.module.css";

export function ReplayLine({ result, showingReplay, onToggle }: { result: ReplayResult; showingReplay: boolean; onToggle(): void }) {
  if (!showingReplay) {
    return (
      <div className={styles.replayLine}>
        <span className={styles.heading}>Response</span>
        <button type="button" className={styles.replayToggle} title="Show replay result" onClick={onToggle}>
          replay
        </button>
      </div>
    );
  }
  return (
    <div className={styles.replayLine}>
      <span className={styles.heading}>Replay Result</span>
      {result.status > 0 && <span className={`${styles.statusCode} ${tones[inspectorStatusTone(result.status)]}`}>{result.status}</span>}
      <span className={styles.mono}>{result.statusText}</span>
      {result.time > 0 && <span className={styles.mono}>{result.time}ms</span>}
      <button type="button" className={styles.replayToggle} title="Show original response" onClick={onToggle}>
        original
      </button>
    </div>
  );
}

export function ReplayResultView({ result }: { result: ReplayResult }) {
  if (result.error !== undefined) {
    return (
      <div className={styles.sections}>
        <p className={`${styles.mono} ${tones.failure}`} role="alert">
          {result.error}
        </p>
      </div>
    );
  }
  return (
    <div className={styles.sections}>
      <section>
        <h3 className={styles.heading}>Status</h3>
        <p className={styles.mono}>
          {result.status} {result.statusText}
          {result.time > 0 && ` · ${result.time} ms`}
          {result.size > 0 && ` · ${result.size} B`}
        </p>
      </section>
      <section>
        <h3 className={styles.heading}>Response Headers</h3>
        <HeaderTable headers={result.headers} />
      </section>
      <section>
        <h3 className={styles.heading}>Response Body</h3>
        <BodyViewer body={result.body} isJson={result.isJson} contentType={capturedHeader(result.headers, "content-type") ?? null} size={result.size} />
      </section>
    </div>
  );
}
