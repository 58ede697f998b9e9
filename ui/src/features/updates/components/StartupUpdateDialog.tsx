import { useEffect, useState } from "react";
import type { UpdateOffer } from "@/lib/bridge/shell";
import { updater as pageUpdater, type Updater } from "../state/updater";
import { UpdateDialog } from "./UpdateDialog";

/** Mounted beside the router: looks for an update once and offers it on whatever page is shown. */
export function StartupUpdateDialog({ updater = pageUpdater }: { updater?: Updater }) {
  const [offer, setOffer] = useState<UpdateOffer | null>(null);

  useEffect(() => {
    let live = true;
    (async () => {
      if (!(await updater.updatesEnabled())) return;
      try {
        const found = await updater.check();
        if (live && found) setOffer(found);
      } catch (error) {
        console.error("Update check failed:", error);
      }
    })();
    return () => {
      live = false;
    };
  }, [updater]);

  // Dismissing forgets the offer until the next start.
  return offer ? <UpdateDialog offer={offer} onDismiss={() => setOffer(null)} updater={updater} /> : null;
}
