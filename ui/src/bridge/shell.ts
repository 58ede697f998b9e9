// Thin calls to the shell's own features.
import { invoke } from "./bridge";

export function appVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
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
