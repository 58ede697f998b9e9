// The right-hand pane: one session's request and response, headers, cookies and preview.
import { useEffect, useState } from "react";
import { Button, Check, SplitHandle, SplitPane, SplitPanel, Tab, TabList, TabPanel, Tabs, X } from "@/ui";
import { copyText } from "../../api/clipboard";
import { requestCutReason } from "../../model/bodyCut";
import { cookieCount } from "../../model/cookies";
import { curlCommand } from "../../model/curlCommand";
import { formatSize, inspectorStatusTone } from "../../model/format";
import type { SessionDetail, SessionSummary } from "../../model/records";
import { inspectorButtons, type SessionActions } from "../../model/sessionActions";
import { useCopiedFlag } from "../../state/useCopiedFlag";
import { useReplay, type ReplayControls } from "../../state/useReplay";
import { useSessionDetail } from "../../state/useSessionDetail";
import { CopyButton } from "../CopyButton";
import { BodyViewer } from "./BodyViewer";
import { ReplayLine, ReplayResultView } from "./ReplayView";
import { CookiesPanel } from "./CookiesPanel";
import { HeaderTable } from "./HeaderTable";
import { PreviewPanel } from "./PreviewPanel";
import styles from "./Inspector.module.css";
import tones from "../tones.module.css";

type InspectorTab = "split" | "request" | "response" | "headers" | "cookies" | "preview";

export interface SessionInspectorProps {
  session: SessionSummary;
  onClose(): void;
  actions: SessionActions;
}

export function SessionInspector({ session, onClose, actions }: SessionInspectorProps) {
  const { detail, loading, failed } = useSessionDetail(session);
  const replay = useReplay(`${session.id} ${session.status} ${session.responseSize}`);
  const response = <ResponsePane session={session} detail={detail} replay={replay} />;
  const [tab, setTab] = useState<InspectorTab>("split");
  const cookies = detail ? cookieCount(detail.requestHeaders, detail.responseHeaders) : 0;

  return (
    <aside className={styles.inspector} aria-label="Session inspector">
      <InspectorHeader session={session} detail={detail} onClose={onClose} actions={actions} replay={replay} />
      {/* The tabs stay mounted while a detail loads, so the chosen tab and split ratio are kept. */}
      {loading && <p className={styles.loading}>Loading session detail...</p>}
      {failed && <DetailGone />}
      <div className={styles.body} hidden={loading || failed}>
          <Tabs value={tab} onValueChange={(value) => setTab(value as InspectorTab)} className={styles.tabs}>
            <TabList aria-label="Session views">
              <Tab value="split">Request / Response</Tab>
              <Tab value="request">Request</Tab>
              <Tab value="response">Response</Tab>
              <Tab value="headers">Headers</Tab>
              <Tab value="cookies" count={cookies > 0 ? cookies : undefined}>
                Cookies
              </Tab>
              <Tab value="preview">Preview</Tab>
            </TabList>
            {/* Kept mounted while other tabs show, so the split keeps its ratio. */}
            <div className={styles.splitTab} hidden={tab !== "split"}>
              <SplitPane orientation="vertical">
                <SplitPanel id="inspector-request" defaultSize="50%" minSize="15%" maxSize="85%" className={styles.scroll}>
                  <RequestView session={session} detail={detail} />
                </SplitPanel>
                <SplitHandle aria-label="Resize request and response" />
                <SplitPanel id="inspector-response" minSize="15%" maxSize="85%" className={styles.scroll}>
                  {response}
                </SplitPanel>
              </SplitPane>
            </div>
            <TabPanel value="request" className={styles.scroll}>
              <RequestView session={session} detail={detail} />
            </TabPanel>
            <TabPanel value="response" className={styles.scroll}>
              {response}
            </TabPanel>
            <TabPanel value="headers" className={styles.scroll}>
              <div className={styles.sections}>
                <Section title="Request Headers">
                  <HeaderTable headers={detail?.requestHeaders} />
                </Section>
                <Section title="Response Headers">
                  <HeaderTable headers={detail?.responseHeaders} />
                </Section>
              </div>
            </TabPanel>
            <TabPanel value="cookies" className={styles.scroll}>
              <CookiesPanel detail={detail} />
            </TabPanel>
            <TabPanel value="preview" className={styles.scroll}>
              <PreviewPanel detail={detail} contentType={detail?.contentType ?? session.contentType} baseUrl={session.url} />
            </TabPanel>
          </Tabs>
      </div>
    </aside>
  );
}

interface InspectorHeaderProps {
  session: SessionSummary;
  detail: SessionDetail | null;
  onClose(): void;
  actions: SessionActions;
  replay: ReplayControls;
}

function InspectorHeader({ session, detail, onClose, actions, replay }: InspectorHeaderProps) {
  const { onSendToEditor, onMockResponse } = actions;
  const buttons = inspectorButtons(detail, actions);
  // These send the request again; a body kept only in part would go out as if whole.
  const cutReason = detail && requestCutReason(detail);
  return (
    <header className={styles.header}>
      <div className={styles.titleLine}>
        <span className={styles.sequence}>#{session.sequence}</span>
        <span className={`${styles.statusCode} ${tones[inspectorStatusTone(session.status)]}`}>{session.status ?? "..."}</span>
        <span className={styles.methodName}>{session.method}</span>
        <span className={styles.url} title={session.url}>
          {session.url}
        </span>
        <CopyButton text={session.url} title="Copy URL" label="Copy URL to clipboard" />
        <span className={styles.actions}>
          {detail && buttons.curl && <CurlButton detail={detail} cutReason={cutReason} />}
          {detail && buttons.replay && (
            <Button size="sm" variant="ghost" title={cutReason ?? "Replay request"} disabled={replay.running || !!cutReason} onClick={() => void replay.replay(detail)}>
              Replay
            </Button>
          )}
          {detail && buttons.mock && onMockResponse && (
            <Button size="sm" variant="ghost" title="Create a mock route from this response" onClick={() => onMockResponse(detail)}>
              Mock
            </Button>
          )}
          {detail && buttons.editor && onSendToEditor && (
            <Button size="sm" variant="ghost" title={cutReason ?? "Send to editor"} disabled={!!cutReason} onClick={() => onSendToEditor(detail)}>
              Editor
            </Button>
          )}
          <button type="button" className={styles.close} title="Close inspector (Esc)" aria-label="Close inspector" onClick={onClose}>
            <X size={14} />
          </button>
        </span>
      </div>
      <div className={styles.metaLine}>
        <span>{session.host}</span>
        <span title="Duration">{session.time > 0 ? `${session.time} ms` : "..."}</span>
        <span title="Request size">↑ {formatSize(session.requestSize)}</span>
        <span title="Response size">↓ {formatSize(session.responseSize)}</span>
        <span>{session.protocol}</span>
      </div>
    </header>
  );
}

function CurlButton({ detail, cutReason }: { detail: SessionDetail; cutReason: string | null }) {
  const [copied, setCopied] = useCopiedFlag();
  return (
    <Button size="sm" variant="ghost" title={cutReason ?? "Copy as cURL"} disabled={!!cutReason} onClick={() => void copyText(curlCommand(detail)).then(setCopied)}>
      {copied && <Check size={12} aria-label="Copied" />}
      cURL
    </Button>
  );
}

/** The captured response, or after a replay its result, with a line to switch between them. */
function ResponsePane({ session, detail, replay }: { session: SessionSummary; detail: SessionDetail | null; replay: ReplayControls }) {
  const [showingReplay, setShowingReplay] = useState(true);
  const { result, running } = replay;
  useEffect(() => setShowingReplay(true), [result]);
  if (running) return <p className={styles.loading}>Replaying request…</p>;
  if (!result) return <ResponseView session={session} detail={detail} />;
  return (
    <>
      <ReplayLine result={result} showingReplay={showingReplay} onToggle={() => setShowingReplay((shown) => !shown)} />
      {showingReplay ? <ReplayResultView result={result} /> : <ResponseView session={session} detail={detail} />}
    </>
  );
}

/** In place of an exchange that would look empty: the proxy no longer holds this session. */
function DetailGone() {
  return (
    <div className={styles.gone} role="status">
      <strong>Details no longer available</strong>
      <p>
        The proxy no longer keeps this session&apos;s headers and bodies: it was captured in an earlier run, was dropped to make room for newer sessions, or the
        proxy is stopped. Only its summary above is kept.
      </p>
    </div>
  );
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section>
      <h3 className={styles.heading}>{title}</h3>
      {children}
    </section>
  );
}

function RequestView({ session, detail }: { session: SessionSummary; detail: SessionDetail | null }) {
  return (
    <div className={styles.sections}>
      <Section title="URL">
        <p className={styles.mono}>
          <strong>{session.method}</strong> {session.url}
        </p>
      </Section>
      <Section title="Request Headers">
        <HeaderTable headers={detail?.requestHeaders} />
      </Section>
      <Section title="Request Body">
        <BodyViewer body={detail?.requestBody} size={session.requestSize} cut={detail?.requestBodyCut} />
      </Section>
    </div>
  );
}

function ResponseView({ session, detail }: { session: SessionSummary; detail: SessionDetail | null }) {
  return (
    <div className={styles.sections}>
      <Section title="Status">
        <p className={styles.mono}>
          {session.status ?? "..."} {session.statusText ?? ""}
        </p>
      </Section>
      <Section title="Response Headers">
        <HeaderTable headers={detail?.responseHeaders} />
      </Section>
      <Section title="Response Body">
        <BodyViewer
          body={detail?.responseBody}
          isJson={detail?.isResponseJson ?? false}
          contentType={detail?.contentType ?? session.contentType}
          size={session.responseSize}
          baseUrl={session.url}
          cut={detail?.responseBodyCut}
        />
      </Section>
    </div>
  );
}
