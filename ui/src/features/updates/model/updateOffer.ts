// What the update dialog shows of an offer, and how the download's events move its progress.
import type { DownloadEvent, UpdateOffer } from "@/lib/bridge/shell";

export interface OfferView {
  version: string;
  date: string;
  body: string;
  mandatory: boolean;
}

/** Only a top-level `mandatory` that is exactly true makes an update one the user may not decline. */
export function isMandatory(rawJson: unknown): boolean {
  return typeof rawJson === "object" && rawJson !== null && (rawJson as { mandatory?: unknown }).mandatory === true;
}

export function offerView(offer: UpdateOffer): OfferView {
  return { version: offer.version ?? "", date: offer.date ?? "", body: offer.body ?? "", mandatory: isMandatory(offer.rawJson) };
}

// The shell writes dates such as "2026-03-05 12:00:00.0 +00:00:00" or "2026-03-05T12:00:00Z": the
// calendar day is the leading part, read as it stands so that no time zone moves it.
const LEADING_DAY = /^(\d{4})-(\d{2})-(\d{2})/;

/** The release date in Brazilian Portuguese ("5 de março de 2026"); a text that is no date stays as it is. */
export function releaseDateText(date: string): string {
  const day = LEADING_DAY.exec(date.trim());
  const parsed = day ? new Date(Date.UTC(Number(day[1]), Number(day[2]) - 1, Number(day[3]))) : new Date(date);
  if (Number.isNaN(parsed.getTime())) return date;
  return parsed.toLocaleDateString("pt-BR", { day: "numeric", month: "long", year: "numeric", timeZone: "UTC" });
}

/** Progress counts chunks, not bytes: each one adds 1, held at 99 until the download has finished. */
export function progressAfter(progress: number, event: DownloadEvent): number {
  switch (event.event) {
    case "Started":
      return 0;
    case "Progress":
      return Math.min(99, progress + 1);
    case "Finished":
      return 100;
    default:
      return progress;
  }
}

export const INSTALL_FAILED_TEXT = "Falha ao instalar atualização";

export function installErrorText(error: unknown): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return INSTALL_FAILED_TEXT;
}
