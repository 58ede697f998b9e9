// The main screen: title bar, views, tabs and the working copy of the workspaces; and the shared
// confirmation dialog, alert and name prompt.
export { WorkbenchPage } from "./components/WorkbenchPage";
export { ConfirmDialog, AlertDialog, type ConfirmDialogProps, type AlertDialogProps } from "./components/ConfirmDialog";
export { NamePrompt, type NamePromptProps } from "./components/NamePrompt";
export type { WorkbenchTab } from "./model/tabs";
