// The response pane of a request tab, the read-only code view and the event-stream list.
export { ResponseViewer, type ResponseViewerProps } from "./components/ResponseViewer";
export { CodeViewer, type CodeViewerProps } from "./components/CodeViewer";
export { CodeText, type CodeTextProps } from "./components/CodeText";
export { EventStreamList, type EventStreamListProps } from "./components/EventStreamList";
