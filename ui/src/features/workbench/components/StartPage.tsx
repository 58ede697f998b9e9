import { FileText, FolderInput, Layers, Send } from "lucide-react";
import { SHORTCUT_BADGES, type StartAction } from "../model/shortcuts";
import styles from "./StartPage.module.css";

const ACTIONS: { action: StartAction; label: string; icon: typeof Send }[] = [
  { action: "newRequest", label: "New request", icon: Send },
  { action: "newDocument", label: "New document", icon: FileText },
  { action: "importCollection", label: "Import collection", icon: FolderInput },
  { action: "manageEnvironments", label: "Manage environments", icon: Layers },
];

/** Shown when no tab is open. */
export function StartPage({ onAction }: { onAction(action: StartAction): void }) {
  return (
    <div className={styles.page}>
      <img src="/logo/quorvelin-white.svg" alt="" className={styles.mark} />
      <h1 className={styles.name}>Quorvelin</h1>
      <p className={styles.tagline}>A precise HTTP client for developers.</p>
      <ul className={styles.actions}>
        {ACTIONS.map(({ action, label, icon: Icon }) => (
          <li key={action}>
            <button type="button" className={styles.action} onClick={() => onAction(action)}>
              <Icon size={15} aria-hidden />
              <span className={styles.label}>{label}</span>
              <kbd className={styles.badge}>{SHORTCUT_BADGES[action]}</kbd>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
