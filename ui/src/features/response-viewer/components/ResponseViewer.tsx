// The response pane of a request tab: what came back for the last send, or the live events.
import { useMemo, useState } from "react";
import * as RadixTabs from "@radix-ui/react-tabs";
import { Loader2 } from "lucide-react";
import type { ResponseRecord, StreamEvent, TestResult } from "@/features/sending";
import { responseCookies } from "../model/cookies";
import { tabCount, tabForNewResponse, type BodyMode, type ResponseTab } from "../model/tabs";
import { BodyPane } from "./BodyPane";
import { CookiesPane, HeadersPane, TestsPane } from "./DetailPanes";
import { ErrorBanner } from "./ErrorBanner";
import { EventStreamList } from "./EventStreamList";
import { StatusBar } from "./StatusBar";
import styles from "./ResponseViewer.module.css";

export interface ResponseViewerProps {
  response: ResponseRecord | null | undefined;
  testResults: TestResult[] | null | undefined;
  streamEvents: StreamEvent[] | null | undefined;
  loading: boolean;
}

const NONE: never[] = [];

function Waiting() {
  return (
    <div className={styles.placeholder} role="status">
      <Loader2 size={20} className={styles.spinner} aria-hidden />
      <p>Sending request…</p>
    </div>
  );
}

function NoResponse() {
  return (
    <div className={styles.placeholder}>
      <p className={styles.placeholderTitle}>No response</p>
      <p className={styles.placeholderNote}>Send a request to view its response here.</p>
      <p className={styles.shortcut}>
        <kbd className={styles.kbd}>⌘↵</kbd> send
      </p>
    </div>
  );
}

function TabLabel({ label, count, tone }: { label: string; count: number; tone?: "danger" }) {
  const shown = tabCount(count);
  return (
    <>
      {label}
      {shown !== null && (
        <span className={styles.tabCount} data-tone={tone}>
          {shown}
        </span>
      )}
    </>
  );
}

export function ResponseViewer({ response, testResults, streamEvents, loading }: ResponseViewerProps) {
  const events = streamEvents ?? NONE;
  const tests = testResults ?? NONE;
  const [tab, setTab] = useState<ResponseTab>("body");
  const [bodyMode, setBodyMode] = useState<BodyMode>("pretty");
  // The tab follows each newly shown response: Events when it streamed, else it stays put.
  const [shown, setShown] = useState(response);
  if (shown !== response) {
    setShown(response);
    setTab((current) => tabForNewResponse(current, events.length > 0));
  }
  const cookies = useMemo(() => (response ? responseCookies(response) : NONE), [response]);

  if (loading && events.length > 0) return <EventStreamList events={events} live />;
  if (loading) return <Waiting />;
  if (!response) return <NoResponse />;

  const current = tab === "events" && events.length === 0 ? "body" : tab;
  const failed = tests.some((result) => !result.passed);
  return (
    <div className={styles.viewer}>
      <StatusBar response={response} />
      {response.error && <ErrorBanner error={response.error} />}
      <RadixTabs.Root className={styles.tabs} value={current} onValueChange={(value) => setTab(value as ResponseTab)}>
        <RadixTabs.List className={styles.tabList} aria-label="Response">
          <RadixTabs.Trigger className={styles.tab} value="body">
            Body
          </RadixTabs.Trigger>
          <RadixTabs.Trigger className={styles.tab} value="headers">
            <TabLabel label="Headers" count={Object.keys(response.headers).length} />
          </RadixTabs.Trigger>
          <RadixTabs.Trigger className={styles.tab} value="cookies">
            <TabLabel label="Cookies" count={cookies.length} />
          </RadixTabs.Trigger>
          <RadixTabs.Trigger className={styles.tab} value="tests">
            <TabLabel label="Tests" count={tests.length} tone={failed ? "danger" : undefined} />
          </RadixTabs.Trigger>
          {events.length > 0 && (
            <RadixTabs.Trigger className={styles.tab} value="events">
              <TabLabel label="Events" count={events.length} />
            </RadixTabs.Trigger>
          )}
        </RadixTabs.List>
        <RadixTabs.Content className={styles.panel} value="body">
          <BodyPane response={response} mode={bodyMode} onModeChange={setBodyMode} />
        </RadixTabs.Content>
        <RadixTabs.Content className={styles.scrollPanel} value="headers">
          <HeadersPane headers={response.headers} />
        </RadixTabs.Content>
        <RadixTabs.Content className={styles.scrollPanel} value="cookies">
          <CookiesPane cookies={cookies} />
        </RadixTabs.Content>
        <RadixTabs.Content className={styles.scrollPanel} value="tests">
          <TestsPane results={tests} />
        </RadixTabs.Content>
        {events.length > 0 && (
          <RadixTabs.Content className={styles.panel} value="events">
            <EventStreamList events={events} live={false} />
          </RadixTabs.Content>
        )}
      </RadixTabs.Root>
    </div>
  );
}
