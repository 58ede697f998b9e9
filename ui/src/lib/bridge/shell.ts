// Thin calls to the shell's own features.
import { appVersionSchema, invokeChecked } from "@/lib/wire";
import { channel, invoke } from "./bridge";

export function appVersion(): Promise<string> {
  return invokeChecked("plugin:app|version", {}, appVersionSchema);
}

/** The cloud service's base address as the shell was configured with it. */
export function apiBaseUrlSetting(): Promise<string> {
  return invoke<string>("plugin:app|api_base_url");
}

export function openUrl(url: string): Promise<void> {
  return invoke("plugin:shell|open", { path: url });
}

export function restartApp(): Promise<void> {
  return invoke("plugin:process|restart");
}

/** An update the shell found; `rid` is its handle for the download. */
export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export function checkForUpdate(): Promise<UpdateOffer | null> {
  return invoke<UpdateOffer | null>("plugin:updater|check");
}

/** Downloads, verifies and installs the offer; progress arrives in order through `onEvent`. */
export function downloadAndInstall(offer: UpdateOffer, onEvent: (event: DownloadEvent) => void): Promise<void> {
  return invoke("plugin:updater|download_and_install", { onEvent: channel(onEvent), rid: offer.rid });
}

export interface AppWindow {
  readonly label: string;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
}

export function currentWindow(): AppWindow {
  const label = (globalThis as { __QUORVELIN_WINDOW_LABEL__?: string }).__QUORVELIN_WINDOW_LABEL__ ?? "main";
  return {
    label,
    minimize: () => invoke("plugin:window|minimize", { label }),
    toggleMaximize: () => invoke("plugin:window|toggle_maximize", { label }),
    close: () => invoke("plugin:window|close", { label }),
    startDragging: () => invoke("plugin:window|start_dragging", { label }),
  };
}

/** The user's protected storage (the system's secret store); never local storage. */
export const secureStorage = {
  get: (key: string) => invoke<string | null>("plugin:secure-storage|get", { key }),
  set: (key: string, value: string) => invoke<void>("plugin:secure-storage|set", { key, value }),
  delete: (key: string) => invoke<void>("plugin:secure-storage|delete", { key }),
};

export type SecretStore = typeof secureStorage;
