// The activity log docked over the bottom of the Home view, opened from the title bar.
import { useEffect, useRef } from "react";
import { CircleCheck, IconButton, Info, Terminal, Trash2, TriangleAlert, X } from "@/ui";
import { consoleTime, consoleTone, detailsText, type ConsoleTone } from "../model/consoleView";
import type { ConsoleEntry } from "../model/consoleLog";
import { useConsole } from "../state/ConsoleProvider";
import styles from "./ConsolePanel.module.css";

function LevelIcon({ tone }: { tone: ConsoleTone }) {
  if (tone === "success") return <CircleCheck size={14} className={styles.icon} aria-label="success" />;
  if (tone === "error") return <TriangleAlert size={14} className={styles.icon} aria-label="error" />;
  return <Info size={14} className={styles.icon} aria-label="info" />;
}

function Entry({ entry }: { entry: ConsoleEntry }) {
  const tone = consoleTone(entry.level);
  return (
    <li className={styles.entry} data-tone={tone}>
      <LevelIcon tone={tone} />
      <time className={styles.time} dateTime={new Date(entry.timestamp).toISOString()}>
        {consoleTime(entry.timestamp)}
      </time>
      <div className={styles.content}>
        <div className={styles.message}>{entry.message}</div>
        {entry.details !== undefined && <pre className={styles.details}>{detailsText(entry.details)}</pre>}
      </div>
    </li>
  );
}

export function ConsolePanel() {
  const { logs, clearLogs, isOpen, setIsOpen } = useConsole();
  const bodyRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const body = bodyRef.current;
    body?.scrollTo?.({ top: body.scrollHeight, behavior: "smooth" });
  }, [logs, isOpen]);

  if (!isOpen) return null;
  return (
    <section className={styles.panel} aria-label="Console">
      <header className={styles.header}>
        <Terminal size={14} aria-hidden="true" />
        <span className={styles.title}>Console</span>
        <span className={styles.badge} data-testid="console-count">
          {logs.length}
        </span>
        <span className={styles.spacer} />
        <IconButton size="sm" label="Clear Console" icon={<Trash2 size={14} />} onClick={clearLogs} />
        <IconButton size="sm" label="Close Console" icon={<X size={14} />} onClick={() => setIsOpen(false)} />
      </header>
      <div ref={bodyRef} className={styles.body}>
        {logs.length === 0 ? (
          <div className={styles.empty}>
            <Terminal size={28} className={styles.emptyIcon} aria-hidden="true" />
            <p>No logs yet. Send a request to see output here.</p>
          </div>
        ) : (
          <ol className={styles.list}>
            {logs.map((entry) => (
              <Entry key={entry.id} entry={entry} />
            ))}
          </ol>
        )}
      </div>
    </section>
  );
}
