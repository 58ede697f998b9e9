import { useState } from "react";
import { CheckUpdatesButton, UpdateDialog, Updater, type UpdateShell } from "@/features/updates";
import type { UpdateOffer } from "@/lib/bridge/shell";
import { AlertDialog, Button, ConfirmDialog, NamePrompt } from "@/ui";
import styles from "./workbench.module.css";

export const title = "Workbench dialogs and updates";

const OFFER: UpdateOffer = {
  rid: 1,
  currentVersion: "1.4.4",
  version: "1.5.0",
  date: "2026-03-05 12:00:00.0 +00:00:00",
  body: "Novidades\n- Abas mais rápidas\n- Correções no console",
  rawJson: {},
};

const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** A shell that offers 1.5.0, downloads in 40 chunks and then fails, so the dialog never restarts the gallery. */
const galleryShell: UpdateShell = {
  updatesEnabled: async () => true,
  check: async () => (await wait(600), OFFER),
  downloadAndInstall: async (_offer, onEvent) => {
    onEvent({ event: "Started", data: { contentLength: null } });
    for (let i = 0; i < 40; i++) {
      await wait(50);
      onEvent({ event: "Progress", data: { chunkLength: 1024 } });
    }
    throw new Error("A galeria não instala atualizações.");
  },
  restart: async () => {},
};

type Open = "danger" | "info" | "alert" | "prompt" | "update" | "mandatory" | null;

export function Section() {
  const [updater] = useState(() => new Updater(galleryShell));
  const [open, setOpen] = useState<Open>(null);
  const close = () => setOpen(null);
  return (
    <div className={styles.section}>
      <div className={styles.row} role="group" aria-label="Workbench dialogs">
        <Button variant="outline" onClick={() => setOpen("danger")}>Confirmation (danger)</Button>
        <Button variant="outline" onClick={() => setOpen("info")}>Confirmation (info)</Button>
        <Button variant="outline" onClick={() => setOpen("alert")}>Alert</Button>
        <Button variant="outline" onClick={() => setOpen("prompt")}>Name prompt</Button>
        <Button variant="outline" onClick={() => setOpen("update")}>Update dialog</Button>
        <Button variant="outline" onClick={() => setOpen("mandatory")}>Mandatory update</Button>
      </div>
      <div className={styles.row}>
        <span className={styles.label}>Title bar update control:</span>
        <CheckUpdatesButton updater={updater} />
      </div>
      <ConfirmDialog
        open={open === "danger" || open === "info"}
        variant={open === "info" ? "info" : "danger"}
        title="Unsaved Changes"
        message={'"Users" has unsaved changes. Are you sure you want to close it?'}
        confirmText="Close without Saving"
        onConfirm={() => {}}
        onClose={close}
      />
      <AlertDialog open={open === "alert"} title="Update Failed" message="Could not install the update." onClose={close} />
      <NamePrompt open={open === "prompt"} title="Save Request" defaultValue="New Request" placeholder="Enter request name" onSubmit={() => {}} onClose={close} />
      {(open === "update" || open === "mandatory") && (
        <UpdateDialog offer={{ ...OFFER, rawJson: { mandatory: open === "mandatory" } }} onDismiss={close} updater={updater} />
      )}
    </div>
  );
}
