import * as RadixTabs from "@radix-ui/react-tabs";
import type { ReactNode } from "react";
import styles from "./Tabs.module.css";

interface TabsProps {
  value?: string;
  defaultValue?: string;
  onValueChange?: (value: string) => void;
  children: ReactNode;
  className?: string;
}

/** A set of tabs: arrow keys move between them and select as they go. */
export function Tabs({ value, defaultValue, onValueChange, children, className }: TabsProps) {
  return (
    <RadixTabs.Root
      value={value}
      defaultValue={defaultValue}
      onValueChange={onValueChange}
      className={[styles.root, className].filter(Boolean).join(" ")}
    >
      {children}
    </RadixTabs.Root>
  );
}

export function TabList({ children, "aria-label": label, className }: { children: ReactNode; "aria-label": string; className?: string }) {
  return (
    <RadixTabs.List aria-label={label} className={[styles.list, className].filter(Boolean).join(" ")}>
      {children}
    </RadixTabs.List>
  );
}

interface TabProps {
  value: string;
  children: ReactNode;
  /** A number shown after the label (headers, cookies, tests...); hidden when absent. */
  count?: number;
  /** A small dot after the label: the tab holds something worth a look. */
  marker?: boolean;
  disabled?: boolean;
}

export function Tab({ value, children, count, marker, disabled }: TabProps) {
  return (
    <RadixTabs.Trigger value={value} disabled={disabled} className={styles.tab}>
      <span>{children}</span>
      {count !== undefined && <span className={styles.count}>{count}</span>}
      {marker && <span className={styles.marker} aria-label="has content" />}
    </RadixTabs.Trigger>
  );
}

export function TabPanel({ value, children, className }: { value: string; children: ReactNode; className?: string }) {
  return (
    <RadixTabs.Content value={value} className={[styles.panel, className].filter(Boolean).join(" ")}>
      {children}
    </RadixTabs.Content>
  );
}
