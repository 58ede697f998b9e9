import { Check, CircleAlert, Cloud, Save, Spinner, Tooltip } from "@/ui";
import type { SaveState } from "../state/workspaceSync";
import styles from "./TitleBar.module.css";

// The Part names only the guest's tooltip; the others say in words what their mark shows.
const SIGNED_IN: Record<SaveState, string> = { idle: "Synced", saving: "Saving…", saved: "Saved", error: "Could not save: your changes are kept here" };

/** The workspace's save state beside its name. A guest's failed save is shown too. */
export function SaveIndicator({ guest, state }: { guest: boolean; state: SaveState }) {
  const error = state === "error";
  const label = guest && !error ? "Saved locally" : SIGNED_IN[state];
  let mark;
  if (error) mark = <CircleAlert size={14} className={styles.saveError} aria-hidden />;
  else if (guest) mark = <Save size={14} aria-hidden />;
  else if (state === "saving") mark = <Spinner />;
  else if (state === "saved") mark = <Check size={14} className={styles.saveDone} aria-hidden />;
  else mark = <Cloud size={14} aria-hidden />;
  return (
    <Tooltip content={label} side="bottom">
      <span className={styles.saveState} role="status" aria-label={label} tabIndex={0}>
        {mark}
      </span>
    </Tooltip>
  );
}
