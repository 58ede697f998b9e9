// The Mocks view and the provider that keeps the mock servers for the whole application.
export { MockProvider, useMocks, flushMockStore, type MocksValue } from "./state/MockProvider";
export type { TrafficExchange } from "./state/mockController";
export { MocksView } from "./components/MocksView";
