// One row of the session list, with its right-click menu.
import { memo, useState } from "react";
import { Lock } from "lucide-react";
import { Checkbox, ContextMenu, Copy, MenuItem, MenuLabel, MenuSeparator } from "@/ui";
import { formatSize, formatTime, methodTone, shortContentType, statusTone } from "../model/format";
import type { SessionDetail, SessionSummary } from "../model/records";
import { copyText } from "../api/clipboard";
import { getSessionDetail } from "../api/proxyCommands";
import { requestCutReason } from "../model/bodyCut";
import { curlCommand } from "../model/curlCommand";
import { sessionMenuEntries, type SessionActions } from "../model/sessionActions";
import styles from "./SessionList.module.css";
import tones from "./tones.module.css";

interface SessionRowProps {
  session: SessionSummary;
  selected: boolean;
  ticked: boolean;
  onTick(id: string, ticked: boolean): void;
  onMenuOpenChange(open: boolean): void;
  actions: SessionActions;
}

// A body kept only in part is never resent as if whole, even when chosen before the menu learnt of it.
function copyAsCurl(id: string) {
  getSessionDetail(id).then(
    (detail) => (requestCutReason(detail) ? undefined : copyText(curlCommand(detail))),
    (error) => console.error("Failed to copy cURL:", error),
  );
}

function sendToEditor(id: string, send: (detail: SessionDetail) => void) {
  getSessionDetail(id).then(
    (detail) => requestCutReason(detail) ?? send(detail),
    (error) => console.error("Failed to load session detail:", error),
  );
}

export const SessionRow = memo(function SessionRow({ session, selected, ticked, onTick, onMenuOpenChange, actions }: SessionRowProps) {
  const { onSendToEditor } = actions;
  const entries = sessionMenuEntries(session, actions);
  const [cutReason, setCutReason] = useState<string | null>(null);
  const onOpenChange = (open: boolean) => {
    onMenuOpenChange(open);
    if (open && entries.copyAsCurl === "enabled")
      getSessionDetail(session.id).then((detail) => setCutReason(requestCutReason(detail)), () => setCutReason(null));
  };
  return (
    <ContextMenu
      onOpenChange={onOpenChange}
      content={
        <>
          <MenuLabel>{`#${session.sequence} ${session.method.toUpperCase()} ${session.host}`}</MenuLabel>
          <MenuItem icon={<Copy size={14} />} onSelect={() => void copyText(session.url)}>
            Copy URL
          </MenuItem>
          {entries.copyAsCurl !== "hidden" && (
            <MenuItem disabled={entries.copyAsCurl === "disabled" || !!cutReason} title={cutReason ?? undefined} onSelect={() => copyAsCurl(session.id)}>
              Copy as cURL
            </MenuItem>
          )}
          {entries.sendToEditor !== "hidden" && onSendToEditor && (
            <MenuItem
              disabled={entries.sendToEditor === "disabled" || !!cutReason}
              title={cutReason ?? undefined}
              onSelect={() => sendToEditor(session.id, onSendToEditor)}
            >
              Send to Editor
            </MenuItem>
          )}
          <MenuSeparator />
          <MenuItem onSelect={() => onTick(session.id, !ticked)}>{ticked ? "Deselect for export" : "Select for export"}</MenuItem>
        </>
      }
    >
      <div className={styles.row} data-selected={selected} data-session-id={session.id}>
        <span className={styles.tick} onClick={(event) => event.stopPropagation()}>
          <Checkbox checked={ticked} onCheckedChange={(next) => onTick(session.id, next)} aria-label={`Select #${session.sequence} for export`} />
        </span>
        <span className={styles.sequence}>{session.sequence}</span>
        <span className={`${styles.method} ${tones[methodTone(session.method)]}`}>{session.method}</span>
        <span className={styles.proto}>
          {session.protocol === "HTTPS" ? (
            <>
              <Lock size={10} aria-hidden="true" /> TLS
            </>
          ) : (
            "HTTP"
          )}
        </span>
        <span className={styles.status}>
          {session.status === null ? (
            session.statusText === "Aborted" ? (
              <span className={tones.other} title="Aborted">
                ✕
              </span>
            ) : (
              <span className={styles.inFlight} title="Request in flight" />
            )
          ) : (
            <span className={tones[statusTone(session.status)]}>{session.status}</span>
          )}
        </span>
        <span className={styles.host}>{session.host}</span>
        <span className={styles.path} title={session.path}>
          {session.path}
        </span>
        <span className={styles.type}>{shortContentType(session.contentType)}</span>
        <span className={styles.size}>{formatSize(session.responseSize)}</span>
        <span className={styles.time}>{formatTime(session.time)}</span>
      </div>
    </ContextMenu>
  );
});

