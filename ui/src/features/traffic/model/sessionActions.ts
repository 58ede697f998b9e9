// What the workbench lets the traffic screen do with one captured session elsewhere.
import type { SessionDetail } from "./records";

export interface SessionActions {
  /** Opens the request as a new tab of the editor. */
  onSendToEditor?(detail: SessionDetail): void;
  /** Turns the response into a route of a mock server. */
  onMockResponse?(detail: SessionDetail): void;
}
