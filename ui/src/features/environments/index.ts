// The environments manager and the global variables dialog.
export { EnvironmentsDialog, type EnvironmentsDialogProps } from "./components/EnvironmentsDialog";
export { GlobalVariablesDialog, type GlobalVariablesDialogProps } from "./components/GlobalVariablesDialog";
