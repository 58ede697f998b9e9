import { useEffect, useState, useSyncExternalStore } from "react";
import { Button, DialogFrame, DialogTitle, RefreshCw } from "@/ui";
import type { UpdateOffer } from "@/lib/bridge/shell";
import { installErrorText, offerView, progressAfter, releaseDateText } from "../model/updateOffer";
import { updater as pageUpdater, type Updater } from "../state/updater";
import styles from "./UpdateDialog.module.css";

export interface UpdateDialogProps {
  offer: UpdateOffer;
  /** Told when the user declines; never for a mandatory offer, nor while installing. */
  onDismiss(): void;
  updater?: Updater;
}

/** The card that offers an update: what is new, the download's progress, install and restart. */
export function UpdateDialog({ offer, onDismiss, updater = pageUpdater }: UpdateDialogProps) {
  const view = offerView(offer);
  const [downloading, setDownloading] = useState(false);
  const [progress, setProgress] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const installingElsewhere = useSyncExternalStore(
    (listener) => updater.subscribe(listener),
    () => updater.isInstalling(),
  );
  const busy = downloading || installingElsewhere;

  useEffect(() => setError(null), [offer]);

  const install = async () => {
    setDownloading(true);
    setError(null);
    setProgress(0);
    try {
      await updater.installAndRestart(offer, (event) => setProgress((current) => progressAfter(current, event)));
    } catch (failure) {
      console.error("Update failed:", failure);
      setError(installErrorText(failure));
      setDownloading(false);
    }
  };

  const dismiss = () => {
    if (!view.mandatory && !busy) onDismiss();
  };

  return (
    <DialogFrame onClose={dismiss} className={styles.card}>
          <div className={styles.head}>
            <span className={styles.mark}>
              <RefreshCw size={18} aria-hidden />
            </span>
            <div className={styles.titles}>
              <DialogTitle className={styles.heading}>Nova atualização disponível</DialogTitle>
              <p className={styles.version}>
                Quorvelin {view.version}
                {view.date !== "" && ` · ${releaseDateText(view.date)}`}
              </p>
            </div>
          </div>
          {view.mandatory && <span className={styles.badge}>Obrigatória</span>}
          {view.body !== "" && <pre className={styles.notes}>{view.body}</pre>}
          {downloading && (
            <div className={styles.progress}>
              <div className={styles.progressLine}>
                <span>Baixando...</span>
                <span>{progress}%</span>
              </div>
              <div className={styles.track} role="progressbar" aria-label="Baixando..." aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress}>
                <div className={styles.bar} style={{ width: `${Math.min(100, progress)}%` }} />
              </div>
            </div>
          )}
          {error !== null && (
            <p className={styles.error} role="alert">
              {error}
            </p>
          )}
          <div className={styles.actions}>
            {!view.mandatory && (
              <Button variant="ghost" onClick={dismiss} disabled={busy}>
                Agora não
              </Button>
            )}
            <Button onClick={install} disabled={busy}>
              {busy ? "Baixando..." : "Atualizar agora"}
            </Button>
          </div>
    </DialogFrame>
  );
}
