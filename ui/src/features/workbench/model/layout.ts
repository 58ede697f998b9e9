// The Home view's splitters: the sidebar's width in pixels and the editor's share of the main area.

export const SIDEBAR_START_WIDTH = 260;
export const SIDEBAR_MIN_WIDTH = 180;
export const SIDEBAR_MAX_WIDTH = 500;
export const EDITOR_START_SHARE = 0.5;
export const EDITOR_MIN_SHARE = 0.2;
export const EDITOR_MAX_SHARE = 0.8;
/** From this window width on, the editor and the response sit side by side. */
export const SIDE_BY_SIDE_MIN_WIDTH = 1024;
