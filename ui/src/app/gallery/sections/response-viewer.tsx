// The response viewer with fixed records, the code view, the event list and the console panel.
import { useEffect, useState } from "react";
import { ConsolePanel, useConsole } from "@/features/console";
import { CodeViewer, EventStreamList, ResponseViewer, type ResponseViewerProps } from "@/features/response-viewer";
import type { ResponseRecord, StreamEvent } from "@/features/sending";
import styles from "./response-viewer.module.css";

export const title = "Response viewer";

function record(fields: Partial<ResponseRecord>): ResponseRecord {
  const body = fields.body ?? "";
  return {
    status: 200,
    statusText: "OK",
    time: 42,
    size: body.length,
    headers: {},
    body,
    isJson: false,
    error: null,
    setCookies: [],
    url: "http://127.0.0.1:8080/items",
    data: body,
    rawBody: body,
    ...fields,
  };
}

function jsonRecord(value: unknown, fields: Partial<ResponseRecord> = {}): ResponseRecord {
  const body = JSON.stringify(value);
  return record({ headers: { "content-type": "application/json; charset=utf-8" }, body, rawBody: body, data: value, isJson: true, ...fields });
}

/** A previewed page that tries to reach the application around it and writes what it could. */
const HOSTILE_PREVIEW = `<!doctype html><html><body style="font-family:sans-serif">
<h1>Hostile preview</h1><pre id="report">running…</pre>
<script>
const report = {};
const attempt = (name, action) => { try { report[name] = String(action()); } catch (error) { report[name] = "blocked: " + error.name; } };
attempt("parentDocument", () => window.parent.document.title);
attempt("parentStorage", () => window.parent.sessionStorage.getItem("quorvelin_ipc_token"));
attempt("ownStorage", () => window.sessionStorage.length);
attempt("parentBridge", () => typeof window.parent.__quorvelinReceive);
attempt("shellHandler", () => typeof (window.webkit && window.webkit.messageHandlers));
attempt("topNavigation", () => { window.top.location.href = "about:blank#taken"; return "asked"; });
const show = () => { document.getElementById("report").textContent = JSON.stringify(report); };
const socket = new WebSocket(new URL("/ipc", document.baseURI).href.replace(/^http/, "ws"));
socket.onopen = () => socket.send(JSON.stringify({ token: "0".repeat(64) }));
socket.onmessage = (event) => { report.socket = "answered: " + event.data; show(); };
socket.onclose = () => { report.socket = report.socket || "closed"; show(); };
show();
</script>
<img src=x onerror="document.title='img ran'"></body></html>`;

const LARGE_BODY_LENGTH = 4 * 1024 * 1024;

function largeBody(): ResponseRecord {
  const line = '{"index":0,"text":"a large body line of filler text"}\n';
  const body = line.repeat(Math.ceil(LARGE_BODY_LENGTH / line.length)).slice(0, LARGE_BODY_LENGTH - 3) + "END";
  return record({ headers: { "content-type": "text/plain" }, body, rawBody: body, data: body, size: body.length });
}

function streamEvents(count: number, startAt = 0): StreamEvent[] {
  return Array.from({ length: count }, (_, index) => ({
    seq: startAt + index + 1,
    at: (startAt + index) * 37,
    event: index % 3 === 0 ? "update" : "message",
    data: index % 2 === 0 ? JSON.stringify({ tick: startAt + index, status: "ok", items: [1, 2, 3] }) : `line one of ${startAt + index}\nline two\nline three`,
    id: index % 4 === 0 ? String(startAt + index) : "",
  }));
}

/** A small picture in the brand colour, read from the tokens when the fixture is chosen. */
function svgImage(): string {
  const fill = getComputedStyle(document.documentElement).getPropertyValue("--brand-600").trim();
  return "data:image/svg+xml," + encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="120" height="80" rx="8" fill="${fill}"/></svg>`);
}

type Fixture = { name: string; props: () => ResponseViewerProps };
const shown = (response: ResponseRecord, extra: Partial<ResponseViewerProps> = {}): ResponseViewerProps => ({
  response,
  testResults: [],
  streamEvents: [],
  loading: false,
  ...extra,
});

const FIXTURES: Fixture[] = [
  {
    name: "200 JSON",
    props: () =>
      shown(jsonRecord({ id: 7, name: "Widget", price: 12.5, tags: ["a", "b"], active: true, owner: null }, { headers: { "content-type": "application/json", "x-request-id": "abc-123" } }), {
        testResults: [
          { name: "status is 200", passed: true },
          { name: "has a name", passed: true },
        ],
      }),
  },
  {
    name: "404 JSON",
    props: () =>
      shown(jsonRecord({ error: "Not Found", path: "/items/9" }, { status: 404, statusText: "Not Found", time: 12 }), {
        testResults: [
          { name: "status is 200", passed: false, error: "expected 404 to equal 200" },
          { name: "has a body", passed: true },
        ],
      }),
  },
  { name: "Cancelled", props: () => shown(record({ status: 0, statusText: "Cancelled", time: 0, error: "Request was cancelled by user" })) },
  { name: "Network error", props: () => shown(record({ status: 0, statusText: "Error", time: 0, error: "Network error: connection refused" })) },
  {
    name: "Cookies",
    props: () =>
      shown(
        record({
          status: 302,
          statusText: "Found",
          headers: { location: "/home" },
          setCookies: [
            { url: "http://127.0.0.1:8080/login", value: "session=abc=def; Path=/; HttpOnly" },
            { url: "http://127.0.0.1:8080/login", value: "theme=dark; Max-Age=3600" },
          ],
        }),
      ),
  },
  { name: "Hostile HTML", props: () => shown(record({ headers: { "content-type": "text/html; charset=utf-8" }, body: HOSTILE_PREVIEW })) },
  {
    name: "XML",
    props: () => shown(record({ headers: { "content-type": "application/xml" }, body: '<?xml version="1.0"?>\n<!-- stock -->\n<items><item id="1">Bolt</item></items>' })),
  },
  { name: "Image", props: () => shown(record({ headers: { "content-type": "image/svg+xml" }, url: svgImage(), body: "<svg/>" })) },
  { name: "Event stream", props: () => shown(record({ headers: { "content-type": "text/event-stream" } }), { streamEvents: streamEvents(2000) }) },
  { name: "4 MB body", props: () => shown(largeBody()) },
  { name: "Sending", props: () => ({ response: null, testResults: null, streamEvents: null, loading: true }) },
  { name: "No response", props: () => ({ response: null, testResults: null, streamEvents: null, loading: false }) },
];

function ViewerStates() {
  const [index, setIndex] = useState(0);
  const [props, setProps] = useState(FIXTURES[0].props);
  const choose = (next: number) => {
    setIndex(next);
    setProps(FIXTURES[next].props());
  };
  return (
    <>
      <div className={styles.row} role="group" aria-label="Response fixtures">
        {FIXTURES.map((fixture, each) => (
          <button key={fixture.name} type="button" className="btn btn-secondary btn-size-sm" aria-pressed={each === index} onClick={() => choose(each)}>
            {fixture.name}
          </button>
        ))}
      </div>
      <div className={styles.viewerFrame} data-testid="response-viewer-frame">
        <ResponseViewer {...props} />
      </div>
    </>
  );
}

/** A live list that grows by a batch of events every 100 ms, as a stream collector delivers them. */
function LiveEvents() {
  const [events, setEvents] = useState<StreamEvent[]>(() => streamEvents(5));
  useEffect(() => {
    const timer = setInterval(() => setEvents((current) => (current.length >= 400 ? current : [...current, ...streamEvents(5, current.length)])), 100);
    return () => clearInterval(timer);
  }, []);
  return (
    <div className={styles.eventsFrame} data-testid="live-events">
      <EventStreamList events={events} live />
    </div>
  );
}

function ConsoleStates() {
  const { addLog, setIsOpen, isOpen } = useConsole();
  const fill = () => {
    addLog("info", "Sending GET request to http://127.0.0.1:8080/items", { headers: { accept: "application/json" }, params: [], body: "" });
    addLog("success", "Request completed with status 200 OK", { url: "http://127.0.0.1:8080/items", time: "42ms", size: "120 bytes" });
    addLog("error", "Request failed with status 404 Not Found", "plain text details stay as they are");
    addLog("warning", "An entry of an unexpected level is drawn in grey");
  };
  return (
    <>
      <div className={styles.row}>
        <button type="button" className="btn btn-secondary btn-size-sm" onClick={fill}>
          Add console entries
        </button>
        <button type="button" className="btn btn-secondary btn-size-sm" onClick={() => setIsOpen(!isOpen)}>
          Console
        </button>
      </div>
      <div className={styles.consoleFrame}>
        <ConsolePanel />
      </div>
    </>
  );
}

export function Section() {
  return (
    <>
      <ViewerStates />
      <h3 className={styles.subheading}>Code viewer</h3>
      <div className={styles.codeFrame}>
        <CodeViewer language="html" code={'<!-- a comment -->\n<a href="/x" class="link">Link & <b>bold</b></a>\n<img src=x onerror=alert(1)>'} />
      </div>
      <div className={styles.codeFrame} data-testid="wrapped-code">
        <CodeViewer wrap code={Array.from({ length: 6 }, (_, n) => `line ${n + 1}: ` + "a long line that wraps in the narrow frame ".repeat(n % 2 === 0 ? 6 : 1)).join("\n")} />
      </div>
      <h3 className={styles.subheading}>Live events</h3>
      <LiveEvents />
      <h3 className={styles.subheading}>Console panel</h3>
      <ConsoleStates />
    </>
  );
}
