import type { ReactNode } from "react";
import { Group, Panel, Separator, useDefaultLayout } from "react-resizable-panels";
import styles from "./SplitPane.module.css";

interface SplitPaneProps {
  /** "horizontal" lays panes side by side, "vertical" stacks them. */
  orientation?: "horizontal" | "vertical";
  /** Keeps the sizes in local storage under this name, from one visit to the next. */
  autoSaveId?: string;
  children: ReactNode;
  className?: string;
}

/** Resizable panes: SplitPanel children with a SplitHandle between each two. */
export function SplitPane({ orientation = "horizontal", autoSaveId, children, className }: SplitPaneProps) {
  const group = [styles.group, className].filter(Boolean).join(" ");
  if (autoSaveId) return <SavedSplitPane id={autoSaveId} orientation={orientation} className={group}>{children}</SavedSplitPane>;
  return <Group orientation={orientation} className={group}>{children}</Group>;
}

function SavedSplitPane({ id, orientation, className, children }: { id: string; orientation: "horizontal" | "vertical"; className: string; children: ReactNode }) {
  const { defaultLayout, onLayoutChanged } = useDefaultLayout({ id: `quorvelin_split_${id}`, storage: localStorage });
  return (
    <Group orientation={orientation} className={className} defaultLayout={defaultLayout} onLayoutChanged={onLayoutChanged}>
      {children}
    </Group>
  );
}

interface SplitPanelProps {
  /** Needed for saved sizes: each panel of a pane has its own. */
  id?: string;
  /** Percent of the pane ("30%") or pixels (240). */
  defaultSize?: number | string;
  minSize?: number | string;
  maxSize?: number | string;
  /** Keeps its width in pixels when the pane grows or shrinks (a sidebar); else it keeps its share. */
  keepPixelSize?: boolean;
  children: ReactNode;
  className?: string;
}

export function SplitPanel({ id, defaultSize, minSize, maxSize, keepPixelSize, children, className }: SplitPanelProps) {
  return (
    <Panel
      id={id}
      defaultSize={defaultSize}
      minSize={minSize}
      maxSize={maxSize}
      groupResizeBehavior={keepPixelSize ? "preserve-pixel-size" : "preserve-relative-size"}
      className={[styles.panel, className].filter(Boolean).join(" ")}
    >
      {children}
    </Panel>
  );
}

/** The bar between two panels; drag it, or focus it and use the arrow keys. */
export function SplitHandle({ "aria-label": label = "Resize" }: { "aria-label"?: string }) {
  return <Separator aria-label={label} className={styles.handle} />;
}
