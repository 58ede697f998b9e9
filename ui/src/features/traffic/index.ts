// The Traffic view: the proxy's controls, the live session list and the session inspector.
export { TrafficProvider, useTraffic, type TrafficValue } from "./state/TrafficProvider";
