// The Workspaces view: cards of the workspaces, the workspace form and the share dialog with members and roles.
export { WorkspacesView } from "./components/WorkspacesView";
export type { WorkspacesViewProps, WorkspacesViewActions } from "./model/actions";
