// The ticked sessions and the export buttons.
import { Button, Spinner } from "@/ui";
import { EXPORT_BUTTONS, type ExportFormat } from "../model/exportFile";
import styles from "./ExportBar.module.css";

export interface ExportBarProps {
  count: number;
  busy: boolean;
  error: string | null;
  onExport(format: ExportFormat): void;
  onClear(): void;
}

export function ExportBar({ count, busy, error, onExport, onClear }: ExportBarProps) {
  return (
    <div className={styles.bar} role="toolbar" aria-label="Export">
      <span className={styles.count}>{count} selected</span>
      <span>Export as</span>
      {EXPORT_BUTTONS.map(([label, format]) => (
        <Button key={format} size="sm" variant="outline" disabled={busy} title={`Export as ${label}`} onClick={() => onExport(format)}>
          {label}
        </Button>
      ))}
      {busy && (
        <span role="status" aria-label="Exporting" className={styles.busy}>
          <Spinner />
        </span>
      )}
      {error !== null && (
        <span className={styles.error} role="alert">
          {error}
        </span>
      )}
      <span className={styles.spacer} />
      <Button size="sm" variant="ghost" title="Clear selection" onClick={onClear}>
        Clear
      </Button>
    </div>
  );
}
