// The workspace records, their defaults and the stores that keep them.
export type * from "./model/records";
export * from "./model/defaults";
export * from "./model/activeKeys";
export { pickActiveWorkspace, type WorkspaceSummary } from "./model/activeWorkspace";
export { GuestWorkspaceStore, GUEST_WORKSPACES_KEY } from "./state/guestStore";
export { CloudWorkspaceService, workspaceFromCloud } from "./api/cloudWorkspaceService";
