// The main screen: title bar, views and tabs.
export { WorkbenchPage } from "./components/WorkbenchPage";
