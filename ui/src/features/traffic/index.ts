// The Traffic view: the proxy's controls, the live session list and the session inspector.
export { TrafficProvider, useTraffic, type TrafficValue } from "./state/TrafficProvider";
export { TrafficView } from "./components/TrafficView";
export { BodyViewer, type BodyViewerProps } from "./components/inspector/BodyViewer";
export type { TrafficViewProps } from "./components/TrafficView";
export type { SessionDetail } from "./model/records";
export { editorRequest } from "./model/editorRequest";
