// The frameless window's own controls: buttons, the drag region and the close question.
export { WindowControls } from "./components/WindowControls";
export { onDragRegionMouseDown } from "./model/dragRegion";
export { closeRequests, watchCloseRequests, type CloseGuard } from "./model/closeRequest";
