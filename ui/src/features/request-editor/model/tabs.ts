// The editor's tabs and the markers each shows for the request.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";

export const EDITOR_TABS = ["Params", "Auth", "Headers", "Body", "Scripts", "Config", "Cert", "AI"] as const;
export type EditorTab = (typeof EDITOR_TABS)[number];

export type TabMarker = { kind: "count"; count: number } | { kind: "dot"; tone: "brand" | "amber" | "blue"; label: string };

const enabledCount = (rows: readonly KeyValuePair[] | undefined) => (rows ?? []).filter((row) => row.enabled).length;
const count = (n: number): TabMarker | undefined => (n > 0 ? { kind: "count", count: n } : undefined);
const isBlank = (text: string | undefined) => (text ?? "").trim() === "";

/** The marker of each tab; `autoHeaders` is the auto-generated list, which already leaves out overridden names. */
export function tabMarkers(request: HttpRequest, autoHeaders: readonly KeyValuePair[]): Partial<Record<EditorTab, TabMarker>> {
  const markers: Partial<Record<EditorTab, TabMarker>> = {
    Params: count(enabledCount(request.params)),
    Headers: count(enabledCount(request.headers) + autoHeaders.length),
  };
  if ((request.auth?.type ?? "none") !== "none") markers.Auth = { kind: "dot", tone: "brand", label: "Auth active" };
  if (request.bodyType !== "none") markers.Body = { kind: "dot", tone: "brand", label: "Body active" };
  if (!isBlank(request.preRequestScript) || !isBlank(request.postRequestScript))
    markers.Scripts = { kind: "dot", tone: "amber", label: "Scripts active" };
  if ((request.certificate?.path ?? "") !== "") markers.Cert = { kind: "dot", tone: "blue", label: "Certificate active" };
  return markers;
}
