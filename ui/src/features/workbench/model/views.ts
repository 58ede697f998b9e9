// The workbench's four views, Home first.

export type WorkbenchView = "app" | "workspaces" | "traffic" | "mocks";

export const VIEWS: readonly { id: WorkbenchView; label: string }[] = [
  { id: "app", label: "Home" },
  { id: "workspaces", label: "Workspaces" },
  { id: "traffic", label: "Traffic" },
  { id: "mocks", label: "Mocks" },
];
