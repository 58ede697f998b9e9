// Updates (the start-up dialog, the title bar's check, the silent install) and usage events.
export { StartupUpdateDialog } from "./components/StartupUpdateDialog";
export { CheckUpdatesButton } from "./components/CheckUpdatesButton";
export { UpdateDialog } from "./components/UpdateDialog";
export { runAutomaticInstall } from "./state/automaticInstall";
export { updater, Updater, type UpdateShell } from "./state/updater";
export { track, startUsageEvents } from "./state/usageEvents";
