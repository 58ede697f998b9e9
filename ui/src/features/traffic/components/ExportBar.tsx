// The ticked sessions and the export buttons.
import { Button } from "@/ui";
import { NOT_AVAILABLE_YET } from "./notAvailable";
import styles from "./ExportBar.module.css";

export function ExportBar({ count, onClear }: { count: number; onClear(): void }) {
  return (
    <div className={styles.bar} role="toolbar" aria-label="Export">
      <span className={styles.count}>{count} selected</span>
      <span>Export as</span>
      {["HAR", "JSON", "cURL"].map((format) => (
        <Button key={format} size="sm" variant="outline" disabled title={NOT_AVAILABLE_YET}>
          {format}
        </Button>
      ))}
      <span className={styles.spacer} />
      <Button size="sm" variant="ghost" title="Clear selection" onClick={onClear}>
        Clear
      </Button>
    </div>
  );
}
