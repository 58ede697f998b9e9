// The Workspaces view: cards of the workspaces, the workspace form and the share dialog with members and roles.
export { WorkspacesView, WorkspacesScreen } from "./components/WorkspacesView";
export type { WorkspacesViewProps, WorkspacesViewActions } from "./model/actions";
// Sample workspaces in every state, for the gallery.
export { SAMPLE_WORKSPACES, SELF_ID } from "./model/samples";
// The members page ("/settings/members").
export { MembersPage } from "./components/MembersPage";
