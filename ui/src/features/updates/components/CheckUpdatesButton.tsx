import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { CircleAlert, Check, Download, RefreshCw, Store } from "lucide-react";
import { Tooltip } from "@/ui";
import type { UpdateOffer } from "@/lib/bridge/shell";
import { BACK_TO_IDLE_MS, CHECK_LABELS, checkTooltip, type CheckState } from "../model/checkButton";
import { updater as pageUpdater, type Updater } from "../state/updater";
import { UpdateDialog } from "./UpdateDialog";
import styles from "./CheckUpdatesButton.module.css";

function StateIcon({ state }: { state: CheckState }) {
  switch (state) {
    case "checking":
      return <RefreshCw size={12} className={styles.spinning} aria-hidden />;
    case "uptodate":
      return <Check size={12} className={styles.good} aria-hidden />;
    case "available":
      return <Download size={12} aria-hidden />;
    case "store":
      return <Store size={12} aria-hidden />;
    case "error":
      return <CircleAlert size={12} className={styles.bad} aria-hidden />;
    default:
      return <RefreshCw size={12} aria-hidden />;
  }
}

/** The title bar's update control: checks on demand and offers what it found. */
export function CheckUpdatesButton({ updater = pageUpdater }: { updater?: Updater }) {
  const [state, setState] = useState<CheckState>("idle");
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const installing = useSyncExternalStore(
    (listener) => updater.subscribe(listener),
    () => updater.isInstalling(),
  );
  const idleTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => () => clearTimeout(idleTimer.current), []);

  // A passing state goes back to idle, unless something else happened meanwhile.
  const passTo = (next: CheckState) => {
    setState(next);
    clearTimeout(idleTimer.current);
    idleTimer.current = setTimeout(() => setState((current) => (current === next ? "idle" : current)), BACK_TO_IDLE_MS[next]);
  };

  const click = async () => {
    if (state === "checking" || installing) return;
    if (state === "available" && offer) {
      setDialogOpen(true);
      return;
    }
    setState("checking");
    if (!(await updater.updatesEnabled())) return passTo("store");
    try {
      const found = await updater.check();
      if (!found) return passTo("uptodate");
      setOffer(found);
      setState("available");
      setDialogOpen(true);
    } catch (error) {
      console.error("Manual update check failed:", error);
      passTo("error");
    }
  };

  const className = [styles.button, state === "available" && styles.available].filter(Boolean).join(" ");
  return (
    <>
      <Tooltip content={checkTooltip(state, offer?.version ?? null)} side="bottom">
        <button type="button" aria-label="Check for updates" className={className} disabled={state === "checking" || installing} onClick={click}>
          <StateIcon state={state} />
          <span className={styles.label}>{CHECK_LABELS[state]}</span>
        </button>
      </Tooltip>
      {dialogOpen && offer && <UpdateDialog offer={offer} onDismiss={() => setDialogOpen(false)} updater={updater} />}
    </>
  );
}
