// What the workbench lets the traffic screen do with one captured session elsewhere, and which
// of the screen's controls for a session are offered.
import type { SessionDetail, SessionSummary } from "./records";

export interface SessionActions {
  /** Opens the request as a new tab of the editor. */
  onSendToEditor?(detail: SessionDetail): void;
  /** Turns the response into a route of a mock server. */
  onMockResponse?(detail: SessionDetail): void;
}

export type EntryState = "enabled" | "disabled" | "hidden";

export interface SessionMenuEntries {
  copyAsCurl: EntryState;
  sendToEditor: EntryState;
}

/** The context menu's entries that depend on the session: none for a tunnel, none in flight. */
export function sessionMenuEntries(session: Pick<SessionSummary, "method" | "status">, actions: SessionActions): SessionMenuEntries {
  const tunnel = session.method === "CONNECT";
  const answered: EntryState = session.status === null ? "disabled" : "enabled";
  return {
    copyAsCurl: tunnel ? "hidden" : answered,
    sendToEditor: tunnel || !actions.onSendToEditor ? "hidden" : answered,
  };
}

export interface InspectorButtons {
  curl: boolean;
  replay: boolean;
  mock: boolean;
  editor: boolean;
}

/** The inspector header's buttons, once the detail is loaded. */
export function inspectorButtons(detail: Pick<SessionDetail, "method" | "status"> | null, actions: SessionActions): InspectorButtons {
  const tunnel = detail?.method === "CONNECT";
  return {
    curl: detail !== null && !tunnel,
    replay: detail !== null && !tunnel,
    mock: detail !== null && !!actions.onMockResponse && detail.status !== null && detail.status !== 0,
    editor: detail !== null && !!actions.onSendToEditor,
  };
}
