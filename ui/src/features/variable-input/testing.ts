// Test support: wrap a KeyValueTable in this provider to hear which rows rendered.
export { RowRenderProbe } from "@/ui";
