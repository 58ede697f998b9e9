// The Body tab: Pretty, Raw and Preview of the response body.
import type { ResponseRecord } from "@/features/sending";
import { Spinner } from "@/ui";
import { bodyText, contentKind } from "../model/content";
import type { BodyMode } from "../model/tabs";
import { usePrettyView } from "../state/usePrettyView";
import { CodeViewer } from "./CodeViewer";
import styles from "./ResponseViewer.module.css";

const MODES: { mode: BodyMode; label: string }[] = [
  { mode: "pretty", label: "Pretty" },
  { mode: "raw", label: "Raw" },
  { mode: "preview", label: "Preview" },
];

/**
 * The previewed document runs in a frame with an opaque origin: scripts may run, but it can
 * reach neither the application's page and storage nor its bridge, and cannot navigate the
 * window, submit forms or open pop-ups.
 */
function PreviewFrame({ html }: { html: string }) {
  return <iframe className={styles.previewFrame} title="Preview" sandbox="allow-scripts" referrerPolicy="no-referrer" srcDoc={html} />;
}

function ResponseImage({ url }: { url: string }) {
  return <img className={styles.image} src={url} alt="Response Content" />;
}

interface BodyPaneProps {
  response: ResponseRecord;
  mode: BodyMode;
  onModeChange(mode: BodyMode): void;
}

export function BodyPane({ response, mode, onModeChange }: BodyPaneProps) {
  const kind = contentKind(response.headers);
  const pretty = usePrettyView(response);
  return (
    <div className={styles.bodyPane}>
      <div className={styles.modes} role="radiogroup" aria-label="Body view">
        {MODES.map(({ mode: each, label }) => (
          <button
            key={each}
            type="button"
            role="radio"
            aria-checked={mode === each}
            className={styles.mode}
            onClick={() => onModeChange(each)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className={styles.bodyContent}>
        {mode === "pretty" &&
          (kind === "image" ? (
            <ResponseImage url={response.url} />
          ) : pretty ? (
            <CodeViewer key="pretty" code={pretty.text} language={pretty.language} />
          ) : (
            <div className={styles.placeholder} role="status" aria-label="Formatting the body">
              <Spinner className={styles.spinner} />
            </div>
          ))}
        {mode === "raw" && <CodeViewer key="raw" code={bodyText(response)} language="text" wrap />}
        {mode === "preview" && (
          <div className={styles.preview}>{kind === "image" ? <ResponseImage url={response.url} /> : <PreviewFrame html={bodyText(response)} />}</div>
        )}
      </div>
    </div>
  );
}
