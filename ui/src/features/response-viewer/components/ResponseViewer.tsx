// The response pane of a request tab: what came back for the last send, or the live events.
import { memo, useEffect, useLayoutEffect, useMemo } from "react";
import { AiInsight, useErrorExplanation } from "@/features/assistant";
import type { ResponseRecord, StreamEvent, TestResult } from "@/features/sending";
import { Spinner, Tab, TabList, TabPanel, Tabs } from "@/ui";
import { responseCookies } from "../model/cookies";
import type { ResponseTab } from "../model/tabs";
import { useViewerChoices } from "../state/viewerChoices";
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
      <Spinner className={styles.spinner} />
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

/** A tab's number shows only above zero. */
const countOf = (count: number) => (count > 0 ? count : undefined);

// Drawn again only when what it shows changes, not at every edit of the request above it.
export const ResponseViewer = memo(function ResponseViewer({ response, testResults, streamEvents, loading }: ResponseViewerProps) {
  const events = streamEvents ?? NONE;
  const tests = testResults ?? NONE;
  const { tab, bodyMode, chooseTab, chooseBodyMode, responseShown } = useViewerChoices();
  // Each newly shown response (also in a viewer just mounted for another request tab) opens on
  // Events when it streamed; otherwise the chosen tab stays. Before paint, so nothing flickers.
  const hasEvents = events.length > 0;
  useLayoutEffect(() => {
    if (response) responseShown(hasEvents);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change of response counts
  }, [response]);
  const cookies = useMemo(() => (response ? responseCookies(response) : NONE), [response]);
  const explanation = useErrorExplanation();
  // An explanation belongs to the response it was asked about.
  const { close: closeExplanation } = explanation;
  useEffect(closeExplanation, [response, closeExplanation]);

  if (loading && events.length > 0) return <EventStreamList events={events} live />;
  if (loading) return <Waiting />;
  if (!response) return <NoResponse />;

  const current = tab === "events" && events.length === 0 ? "body" : tab;
  const failed = tests.some((result) => !result.passed);
  return (
    <div className={styles.viewer}>
      <StatusBar response={response} explanation={explanation} />
      <AiInsight explanation={explanation} />
      {response.error && <ErrorBanner error={response.error} />}
      <Tabs className={styles.tabs} value={current} onValueChange={(value) => chooseTab(value as ResponseTab)}>
        <TabList aria-label="Response">
          <Tab value="body">Body</Tab>
          <Tab value="headers" count={countOf(Object.keys(response.headers).length)}>
            Headers
          </Tab>
          <Tab value="cookies" count={countOf(cookies.length)}>
            Cookies
          </Tab>
          <Tab value="tests" count={failed ? undefined : countOf(tests.length)}>
            Tests
            {failed && (
              <span className={styles.failedCount} data-tone="danger">
                {tests.length}
              </span>
            )}
          </Tab>
          {events.length > 0 && (
            <Tab value="events" count={events.length}>
              Events
            </Tab>
          )}
        </TabList>
        <TabPanel value="body">
          <BodyPane response={response} mode={bodyMode} onModeChange={chooseBodyMode} />
        </TabPanel>
        <TabPanel value="headers" className={styles.scrollPanel}>
          <HeadersPane headers={response.headers} />
        </TabPanel>
        <TabPanel value="cookies" className={styles.scrollPanel}>
          <CookiesPane cookies={cookies} />
        </TabPanel>
        <TabPanel value="tests" className={styles.scrollPanel}>
          <TestsPane results={tests} />
        </TabPanel>
        {events.length > 0 && (
          <TabPanel value="events">
            <EventStreamList events={events} live={false} />
          </TabPanel>
        )}
      </Tabs>
    </div>
  );
});
