// The filter bar: switch, search, methods, status groups, tunnels, clear; follow and the count.
import { forwardRef, useEffect, useRef } from "react";
import { Button, Search, X } from "@/ui";
import { FILTER_METHODS, STATUS_GROUPS, clearedFilter, isNarrowing, toggled, type TrafficFilter } from "../model/filter";
import { methodTone } from "../model/format";
import styles from "./FilterBar.module.css";
import tones from "./tones.module.css";

interface FilterBarProps {
  filter: TrafficFilter;
  onChange(change: (filter: TrafficFilter) => TrafficFilter): void;
  follow: boolean;
  onFollowChange(follow: boolean): void;
  shown: number;
  total: number;
}

export const FilterBar = forwardRef<HTMLInputElement, FilterBarProps>(function FilterBar(
  { filter, onChange, follow, onFollowChange, shown, total },
  searchRef,
) {
  const off = !filter.enabled;
  // Dimmed controls take no clicks or focus while the filter is off.
  const controlsRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    controlsRef.current?.toggleAttribute("inert", off);
  }, [off]);
  return (
    <div className={styles.bar} role="toolbar" aria-label="Filter">
      <Button
        size="sm"
        variant={filter.enabled ? "secondary" : "outline"}
        aria-pressed={filter.enabled}
        className={styles.onOff}
        title={filter.enabled ? "Disable filter (settings preserved)" : "Enable filter"}
        onClick={() => onChange((current) => ({ ...current, enabled: !current.enabled }))}
      >
        {filter.enabled ? "ON" : "OFF"}
      </Button>
      <div ref={controlsRef} className={styles.controls} data-off={off}>
        <div className={styles.search}>
          <Search size={12} className={styles.searchIcon} />
          <input
            ref={searchRef}
            className={styles.searchInput}
            aria-label="Filter sessions"
            placeholder="Filter host, path, status…  ( / )"
            value={filter.search}
            onChange={(event) => {
              const search = event.target.value;
              onChange((current) => ({ ...current, search }));
            }}
          />
          {filter.search !== "" && (
            <button type="button" className={styles.clearSearch} aria-label="Clear search" onClick={() => onChange((current) => ({ ...current, search: "" }))}>
              <X size={12} />
            </button>
          )}
        </div>
        <div className={styles.group} role="group" aria-label="Methods">
          {FILTER_METHODS.map((method) => (
            <button
              key={method}
              type="button"
              aria-pressed={filter.methods.includes(method)}
              className={`${styles.chip} ${tones[methodTone(method)]}`}
              onClick={() => onChange((current) => ({ ...current, methods: toggled(current.methods, method) }))}
            >
              {method}
            </button>
          ))}
        </div>
        <div className={styles.group} role="group" aria-label="Status">
          {STATUS_GROUPS.map((group) => (
            <button
              key={group}
              type="button"
              aria-pressed={filter.statusGroups.includes(group)}
              className={styles.chip}
              onClick={() => onChange((current) => ({ ...current, statusGroups: toggled(current.statusGroups, group) }))}
            >
              {group}xx
            </button>
          ))}
        </div>
        <button
          type="button"
          aria-pressed={filter.hideConnect}
          className={styles.chip}
          title={filter.hideConnect ? "Showing: CONNECT hidden" : "Click to hide CONNECT tunnels"}
          onClick={() => onChange((current) => ({ ...current, hideConnect: !current.hideConnect }))}
        >
          {filter.hideConnect ? "≠ CONNECT" : "= CONNECT"}
        </button>
        {isNarrowing(filter) && (
          <Button size="sm" variant="ghost" title="Clear all filters" onClick={() => onChange(clearedFilter)}>
            Clear
          </Button>
        )}
      </div>
      <span className={styles.spacer} />
      <button
        type="button"
        aria-pressed={follow}
        className={styles.chip}
        title={follow ? "Following the latest session — click to stop" : "Auto-open the latest session in the inspector"}
        onClick={() => onFollowChange(!follow)}
      >
        Follow
      </button>
      <span className={styles.count} aria-live="polite">
        {filter.enabled && shown < total ? `${shown} / ${total} shown` : `${total} shown`}
      </span>
    </div>
  );
});
