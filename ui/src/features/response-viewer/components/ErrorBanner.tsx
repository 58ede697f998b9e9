// The failure of a request that got no answer, with a hint when it looks like a network block.
import { suggestsCorsProxy } from "../model/statusLine";
import styles from "./ResponseViewer.module.css";

export function ErrorBanner({ error }: { error: string }) {
  return (
    <div className={styles.errorBanner} role="alert">
      <strong>Request failed</strong>
      <span className={styles.errorText}>{error}</span>
      {suggestsCorsProxy(error) && (
        <span className={styles.hint}>
          Try enabling the <strong>CORS proxy</strong> (shield icon) in the request bar.
        </span>
      )}
    </div>
  );
}
