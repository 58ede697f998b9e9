export { appVersionSchema, httpResponseSchema, streamChunkSchema, type WireHttpResponse, type WireStreamChunk } from "./records";
export { describeIssues, invokeChecked, listenChecked, type BridgeCalls } from "./checked";
