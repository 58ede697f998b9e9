// Sending a request: the pipeline, event streams, history and the back end's answer records.
export { sendFromTab, cancelFromTab, type SendingTab, type WorkbenchSend, type ConsoleWrite } from "./state/workbenchSend";
export { runRequest, isLargeBody, LARGE_BODY_CHARS } from "./model/pipeline";
export type * from "./model/records";
export type { StreamEvent } from "./model/eventStream";
