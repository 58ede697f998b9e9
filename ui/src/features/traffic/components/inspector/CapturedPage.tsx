// A captured HTML page in a frame of its own: scripts run in an opaque origin (no
// allow-same-origin), so they reach neither this page, its storage nor the bridge.
import { useMemo } from "react";
import { withBaseElement } from "../../model/capturedHtml";
import styles from "./CapturedPage.module.css";

export function CapturedPage({ html, baseUrl, height }: { html: string; baseUrl?: string; height?: number }) {
  const page = useMemo(() => (baseUrl ? withBaseElement(html, baseUrl) : html), [html, baseUrl]);
  return (
    <iframe
      className={styles.frame}
      title="Captured page"
      sandbox="allow-scripts"
      referrerPolicy="no-referrer"
      srcDoc={page}
      style={height === undefined ? undefined : { height }}
    />
  );
}
