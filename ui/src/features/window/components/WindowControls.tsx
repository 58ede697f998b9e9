import { currentWindow } from "@/lib/bridge/shell";
import { Minus, Square, X } from "@/ui";
import { closeRequests } from "../model/closeRequest";
import styles from "./WindowControls.module.css";

function run(action: () => Promise<void>, what: string) {
  action().catch((error) => console.error(`Failed to ${what} the window:`, error));
}

/** Minimise, maximise or restore, and close: the frameless window's own buttons. */
export function WindowControls() {
  const appWindow = currentWindow();
  return (
    <div className={`${styles.controls} app-region-no-drag`}>
      <button type="button" className={styles.button} aria-label="Minimize" onClick={() => run(appWindow.minimize, "minimize")}>
        <Minus size={14} />
      </button>
      <button type="button" className={styles.button} aria-label="Maximize" onClick={() => run(appWindow.toggleMaximize, "maximize")}>
        <Square size={12} />
      </button>
      <button type="button" className={`${styles.button} ${styles.close}`} aria-label="Close" onClick={() => run(() => closeRequests.request(appWindow.close), "close")}>
        <X size={14} />
      </button>
    </div>
  );
}
