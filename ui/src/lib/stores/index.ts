export { createFrameBatcher, nextFrameOrTimer, HIDDEN_PAGE_FLUSH_MS, type FrameBatcher, type Scheduler } from "./frameBatcher";
export { useStoreSelection } from "./useStoreSelection";
