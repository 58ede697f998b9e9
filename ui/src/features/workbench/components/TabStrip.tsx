import { useEffect, useRef, type WheelEvent } from "react";
import { FileText } from "lucide-react";
import { ContextMenu, MenuItem, MenuSeparator, Plus, Tooltip, X, Copy } from "@/ui";
import { HTTP_METHODS } from "@/features/workspace";
import { tabMenuEntries, type CloseKind, type StripView, type TabSummary } from "../model/tabs";
import styles from "./TabStrip.module.css";

export interface TabStripProps {
  state: StripView;
  onActivate(id: string): void;
  onNew(): void;
  onClose(kind: CloseKind, id: string): void;
  onDuplicate(id: string): void;
}

const KNOWN_METHODS = new Set<string>(HTTP_METHODS);

function TabMark({ tab }: { tab: TabSummary }) {
  if (tab.type === "doc") return <FileText size={13} className={styles.docMark} aria-label="Document" />;
  const method = tab.method.toUpperCase();
  // A method outside the table has no colour of its own.
  const color = KNOWN_METHODS.has(method) ? `var(--method-${method.toLowerCase()})` : undefined;
  return (
    <span className={styles.method} style={{ color }}>
      {method}
    </span>
  );
}

function TabMenu({ state, tab, onClose, onDuplicate }: { state: StripView; tab: TabSummary } & Pick<TabStripProps, "onClose" | "onDuplicate">) {
  const entries = tabMenuEntries(state, tab.id);
  return (
    <>
      <MenuItem disabled={!entries.closeOthers} onSelect={() => onClose("others", tab.id)}>
        Close Others
      </MenuItem>
      <MenuItem disabled={!entries.closeRight} onSelect={() => onClose("right", tab.id)}>
        Close to the Right
      </MenuItem>
      <MenuItem disabled={!entries.closeLeft} onSelect={() => onClose("left", tab.id)}>
        Close to the Left
      </MenuItem>
      <MenuSeparator />
      <MenuItem destructive onSelect={() => onClose("all", tab.id)}>
        Close All
      </MenuItem>
      <MenuSeparator />
      <MenuItem icon={<Copy size={14} />} onSelect={() => onDuplicate(tab.id)}>
        Duplicate Tab
      </MenuItem>
    </>
  );
}

/** The Home view's tabs: one per open request or document, scrolling sideways. */
export function TabStrip({ state, onActivate, onNew, onClose, onDuplicate }: TabStripProps) {
  const list = useRef<HTMLDivElement>(null);

  // The active tab is always in view, a new one at the end included.
  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.parentElement?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [state.activeTabId, state.tabs.length]);

  // A plain mouse wheel scrolls the strip sideways.
  const onWheel = (event: WheelEvent) => {
    if (list.current && event.deltaX === 0) list.current.scrollLeft += event.deltaY;
  };

  return (
    <div className={styles.strip}>
      <div ref={list} className={`${styles.tabs} no-scrollbar`} role="tablist" aria-label="Open tabs" onWheel={onWheel}>
        {state.tabs.map((tab) => {
          const active = tab.id === state.activeTabId;
          return (
            <ContextMenu key={tab.id} content={<TabMenu state={state} tab={tab} onClose={onClose} onDuplicate={onDuplicate} />}>
              <div className={[styles.tab, active && styles.active, tab.isDirty && styles.dirty].filter(Boolean).join(" ")} role="presentation">
                <button
                  type="button"
                  role="tab"
                  aria-selected={active}
                  className={styles.select}
                  onClick={() => onActivate(tab.id)}
                >
                  <TabMark tab={tab} />
                  <span className={styles.name}>{tab.name}</span>
                </button>
                {tab.isDirty && (
                  <Tooltip content="Unsaved changes" side="bottom">
                    <span className={styles.dirtyDot} aria-label="Unsaved changes" role="img" />
                  </Tooltip>
                )}
                <button type="button" className={styles.close} aria-label={`Close ${tab.name}`} onClick={() => onClose("one", tab.id)}>
                  <X size={12} aria-hidden />
                </button>
              </div>
            </ContextMenu>
          );
        })}
      </div>
      <Tooltip content="Open new tab" side="bottom">
        <button type="button" className={styles.add} aria-label="Open new tab" onClick={onNew}>
          <Plus size={14} aria-hidden />
        </button>
      </Tooltip>
    </div>
  );
}
