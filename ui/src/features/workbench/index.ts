// The main screen: title bar, views, tabs and the working copy of the workspaces.
export { WorkbenchPage } from "./components/WorkbenchPage";
export type { WorkbenchTab } from "./model/tabs";
