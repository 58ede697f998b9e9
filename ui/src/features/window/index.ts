// The frameless window's own controls: buttons and the drag region.
export { WindowControls } from "./components/WindowControls";
export { onDragRegionMouseDown } from "./model/dragRegion";
