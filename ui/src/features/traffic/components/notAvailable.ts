// The title of controls whose work comes later (export, replay, the editor and mock routes).
export const NOT_AVAILABLE_YET = "not available yet";
