// Export of the ticked sessions: their details fetched together, the unfinished ones left out.
import { useRef, useState } from "react";
import { track } from "@/features/updates";
import { downloadFile } from "../api/download";
import { getSessionDetail } from "../api/proxyCommands";
import { exportErrorText, exportFile, NO_COMPLETED_SESSIONS, type ExportFormat } from "../model/exportFile";
import type { SessionDetail } from "../model/records";

export interface ExportControls {
  busy: boolean;
  error: string | null;
  run(format: ExportFormat, ids: readonly string[]): Promise<void>;
}

/** `ids` in feed order. */
export function useExport(): ExportControls {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A second press before the first render after it would still read busy as false.
  const running = useRef(false);

  const run = async (format: ExportFormat, ids: readonly string[]) => {
    if (ids.length === 0 || running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      const answers = await Promise.allSettled(ids.map((id) => getSessionDetail(id)));
      const details = answers.flatMap((answer): SessionDetail[] => (answer.status === "fulfilled" ? [answer.value] : []));
      if (details.length === 0) throw new Error(NO_COMPLETED_SESSIONS);
      downloadFile(exportFile(format, details, new Date()));
      track("traffic_exported", { format });
    } catch (failure) {
      setError(exportErrorText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { busy, error, run };
}
