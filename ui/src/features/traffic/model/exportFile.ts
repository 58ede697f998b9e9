// The file an export writes: its name, content type and text, for each format.
import { curlScript } from "./curlCommand";
import { harDocument } from "./har";
import type { SessionDetail } from "./records";

export type ExportFormat = "har" | "json" | "curl";

export const EXPORT_BUTTONS: ReadonlyArray<readonly [label: string, format: ExportFormat]> = [
  ["HAR", "har"],
  ["JSON", "json"],
  ["cURL", "curl"],
];

export interface ExportFile {
  name: string;
  type: string;
  text: string;
}

/** ISO 8601 in UTC with ":" and "." made file-name safe: 2024-05-01T09-30-00-000Z. */
const fileStamp = (now: Date) => now.toISOString().replace(/[:.]/g, "-");

export function exportFile(format: ExportFormat, details: readonly SessionDetail[], now: Date): ExportFile {
  const stamp = fileStamp(now);
  switch (format) {
    case "har":
      return { name: `traffic-${stamp}.har`, type: "application/json", text: JSON.stringify(harDocument(details), null, 2) };
    case "json":
      return { name: `traffic-${stamp}.json`, type: "application/json", text: JSON.stringify(details, null, 2) };
    case "curl":
      return { name: `traffic-${stamp}.sh`, type: "text/x-shellscript", text: curlScript(details, now) };
  }
}

export const NO_COMPLETED_SESSIONS = "No completed sessions to export";

export function exportErrorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error && error.message) return error.message;
  return "Export failed";
}
