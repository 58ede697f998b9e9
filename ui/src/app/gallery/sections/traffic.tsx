// The Traffic view against the real proxy, and the inspector's body viewer in its states.
import { BodyViewer, TrafficView } from "@/features/traffic";
import styles from "./traffic.module.css";

export const title = "Traffic";

const PAGE = `<!doctype html><html><head><title>Captured</title></head><body><h1>Captured page</h1><img src="logo.png" alt="relative"></body></html>`;
const SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80"><circle cx="40" cy="40" r="30" fill="orange"/></svg>`;
const PIXEL = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

const BODIES: Array<[string, Parameters<typeof BodyViewer>[0]]> = [
  ["JSON (JSON and Raw)", { body: '{"user":{"id":7,"roles":["admin","dev"]}}', isJson: true, contentType: "application/json" }],
  ["HTML page (HTML and Raw)", { body: PAGE, contentType: "text/html", baseUrl: "http://example.test/app/" }],
  ["SVG (Preview and Source)", { body: SVG, contentType: "image/svg+xml" }],
  ["Image", { body: PIXEL, contentType: "image/png", size: 68 }],
  ["Binary without a body", { body: null, contentType: "application/pdf", size: 20480 }],
  ["Plain text", { body: "plain <b>text</b> stays text", contentType: "text/plain" }],
  ["No body", { body: null }],
];

export function Section() {
  return (
    <div className={styles.stack}>
      <div className={styles.view} data-testid="traffic-view">
        <TrafficView />
      </div>
      <div className={styles.grid}>
        {BODIES.map(([label, props]) => (
          <div key={label} className={styles.sample}>
            <span className={styles.label}>{label}</span>
            <BodyViewer {...props} />
          </div>
        ))}
      </div>
    </div>
  );
}
