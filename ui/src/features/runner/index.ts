// The folder runner dialog and what the workbench writes back from each of its steps.
export { RunnerDialog, type RunnerDialogProps } from "./components/RunnerDialog";
export type { StepResult } from "./model/stepResult";
export { stepConsoleLines } from "./model/stepResult";
export { applyStep, secretValuesFor } from "./model/writeBack";
