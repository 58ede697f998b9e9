// The Traffic view: toolbar, notices, filter bar, export bar, the session list and the inspector.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { SplitHandle, SplitPane, SplitPanel } from "@/ui";
import { sessionInFeed } from "../model/feed";
import { filterSessions, isNarrowing } from "../model/filter";
import { sessionToFollow, type KeyAction } from "../model/keys";
import type { SessionActions } from "../model/sessionActions";
import { useStoredFilter, useStoredFollow } from "../state/storedPreferences";
import { useExport } from "../state/useExport";
import { useFeed, useTraffic } from "../state/TrafficProvider";
import { useProxyControls } from "../state/useProxyControls";
import { useTrafficKeys } from "../state/useTrafficKeys";
import { EmptyList } from "./EmptyList";
import { ExportBar } from "./ExportBar";
import { FilterBar } from "./FilterBar";
import { FailureLine, SystemProxyHint } from "./Notices";
import { SessionInspector } from "./inspector/SessionInspector";
import { SessionList, type SessionListHandle } from "./SessionList";
import { Toolbar } from "./Toolbar";
import styles from "./TrafficView.module.css";

export type TrafficViewProps = SessionActions;

export function TrafficView({ onSendToEditor, onMockResponse }: TrafficViewProps = {}) {
  const { sessions, clearStoredSessions } = useTraffic();
  const feed = useFeed();
  const controls = useProxyControls(sessions.length);
  const [filter, setFilter] = useStoredFilter();
  const [follow, setFollow] = useStoredFollow();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [menuOpen, setMenuOpen] = useState(false);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<SessionListHandle>(null);
  const exporter = useExport();
  const actions = useMemo(() => ({ onSendToEditor, onMockResponse }), [onSendToEditor, onMockResponse]);

  const listed = useMemo(() => filterSessions(sessions, filter), [sessions, filter]);
  const listedIds = useMemo(() => listed.map((session) => session.id), [listed]);
  // The selection follows the newest summary of its id; a session gone from the feed closes the inspector.
  const selected = selectedId === null ? undefined : sessionInFeed(feed, selectedId);
  useEffect(() => {
    if (selectedId !== null && !selected) setSelectedId(null);
  }, [selectedId, selected]);

  // The listed ids when Follow last looked; a new summary of the same sessions is no change.
  const followedIds = useRef<readonly string[] | null>(null);
  useEffect(() => {
    if (!follow) {
      followedIds.current = null;
      return;
    }
    const previous = followedIds.current;
    followedIds.current = listedIds;
    setSelectedId((current) => sessionToFollow(previous, listedIds, current) ?? current);
  }, [follow, listedIds]);

  // Ticks of sessions that left the feed are dropped.
  useEffect(() => {
    setTicked((current) => {
      if (current.size === 0) return current;
      const kept = new Set([...current].filter((id) => feed.arrivals.has(id)));
      return kept.size === current.size ? current : kept;
    });
  }, [feed]);

  useEffect(() => {
    if (selectedId === null) return;
    const index = listedIds.indexOf(selectedId);
    if (index >= 0) listRef.current?.scrollToSession(index);
  }, [selectedId, listedIds]);

  const apply = useCallback(
    (action: KeyAction) => {
      switch (action.kind) {
        case "clear-search":
          setFilter((current) => ({ ...current, search: "" }));
          return;
        case "leave-search":
          searchRef.current?.blur();
          return;
        case "focus-search":
          searchRef.current?.focus();
          return;
        case "select":
          setSelectedId(action.id);
      }
    },
    [setFilter],
  );
  useTrafficKeys(searchRef, { searchText: filter.search, menuOpen, listedIds, selectedId }, apply);

  const clear = async () => {
    if (!(await controls.clear())) return;
    clearStoredSessions();
    setSelectedId(null);
    setTicked(new Set());
  };

  const tick = useCallback((id: string, on: boolean) => {
    setTicked((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);
  const tickAll = () =>
    setTicked((current) => (listedIds.length > 0 && listedIds.every((id) => current.has(id)) ? new Set() : new Set(listedIds)));

  const running = controls.state?.isRunning ?? false;
  // With nothing captured at all, the filter is not why the list is empty.
  return (
    <div className={styles.view}>
      <Toolbar controls={controls} onClear={() => void clear()} />
      {controls.failure !== null && <FailureLine error={controls.failure} onDismiss={controls.dismissFailure} />}
      {controls.hintShown && <SystemProxyHint onHide={controls.hideHint} />}
      <FilterBar
        ref={searchRef}
        filter={filter}
        onChange={setFilter}
        follow={follow}
        onFollowChange={setFollow}
        shown={listed.length}
        total={sessions.length}
      />
      {ticked.size > 0 && (
        <ExportBar
          count={ticked.size}
          busy={exporter.busy}
          error={exporter.error}
          // In the order the sessions arrived, not the order they were ticked.
          onExport={(format) => void exporter.run(format, sessions.filter((session) => ticked.has(session.id)).map((session) => session.id))}
          onClear={() => setTicked(new Set())}
        />
      )}
      <div className={styles.area}>
        <SplitPane orientation="horizontal">
          <SplitPanel id="traffic-list" minSize="30%">
            {listed.length === 0 ? (
              <EmptyList narrowing={sessions.length > 0 && isNarrowing(filter)} running={running} />
            ) : (
              <SessionList
                ref={listRef}
                sessions={listed}
                selectedId={selectedId}
                onSelect={setSelectedId}
                ticked={ticked}
                onTick={tick}
                onTickAll={tickAll}
                onMenuOpenChange={setMenuOpen}
                actions={actions}
              />
            )}
          </SplitPanel>
          {selected && <SplitHandle aria-label="Resize inspector" />}
          {selected && (
            <SplitPanel id="traffic-inspector" defaultSize="50%" minSize={280} maxSize="70%">
              <SessionInspector session={selected} onClose={() => setSelectedId(null)} actions={actions} />
            </SplitPanel>
          )}
        </SplitPane>
      </div>
    </div>
  );
}
