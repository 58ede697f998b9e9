// WebSocket connections of request tabs: the store, the workbench's Send for them, and the panel.
export { WebSocketPanel } from "./components/WebSocketPanel";
export { connections, createConnectionStore, type ConnectionStore } from "./state/connectionStore";
export { useConnection } from "./state/useConnection";
export { toggleConnection } from "./state/toggleConnection";
export { isLive, isWebSocketUrl, type WsConnectionState, type WsStatus } from "./model/wsLog";
