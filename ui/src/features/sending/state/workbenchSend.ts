// The workbench's Send and Cancel for a request tab. Everything a finished send writes (history,
// cookies, variables) goes to the workspace it was sent from, even after a switch of workspace.
import { mergeSetCookies } from "@/features/cookies";
import { errorText, type TestResult } from "@/features/scripting";
import { resolveRequest, buildScopeMap, maskSecrets, maskSecretsIn, secretValues, valueMap, type VariableMap, writeBackVariables } from "@/features/variables";
import type { HttpRequest, Workspace } from "@/features/workspace";
import { cancelHttpRequest, pageBridge, type RequestBridge } from "../api/bridgeCalls";
import { StreamCollector, subscribeToStream, type StreamEvent } from "../model/eventStream";
import { addToHistory, historyEntryFor } from "../model/history";
import { isLargeBody, runRequest, type PipelineDeps } from "../model/pipeline";
import type { ResponseRecord } from "../model/records";

export type ConsoleWrite = (level: string, message: string, details?: unknown) => void;

/** The sending tab, whichever tab is active by the time the answer comes. */
export interface SendingTab {
  begin(): void;
  appendStreamEvents(events: StreamEvent[]): void;
  finish(response: ResponseRecord, testResults: TestResult[]): void;
  stopLoading(): void;
}

export interface WorkbenchSend {
  workspace: Workspace;
  activeEnvironmentId: string | null;
  sourceNodeId: string | null;
  request: HttpRequest;
  tab: SendingTab;
  /** Applies a change to the workspace with that id, active or not. */
  updateWorkspace(workspaceId: string, change: (workspace: Workspace) => Workspace): void;
  log: ConsoleWrite;
  /** WebSocket URLs take their own road. */
  connectWebSocket?(request: HttpRequest, values: VariableMap): void;
  deps?: PipelineDeps & { makeId?: () => string };
}

const isWebSocketUrl = (url: string) => /^wss?:\/\//i.test(url.trim());

/** The body a failure line carries: parsed, except a large one, which stays text rather than hold the page. */
const failedBody = (response: ResponseRecord) => (isLargeBody(response) ? response.rawBody : (response.data ?? response.rawBody));

function summarize(response: ResponseRecord, log: ConsoleWrite): void {
  const details = { url: response.url, time: `${response.time}ms`, size: `${response.size} bytes` };
  const { status, statusText } = response;
  if (status >= 200 && status <= 399) log("success", `Request completed with status ${status} ${statusText}`, details);
  else if (status >= 400)
    log("error", `Request failed with status ${status} ${statusText}`, { ...details, response: failedBody(response) });
  else if (response.error) log("error", `Request error: ${response.error}`);
}

/** The console writer that shows the secret values of the send's scopes masked. */
function maskingLog(log: ConsoleWrite, secrets: readonly string[]): ConsoleWrite {
  return (level, message, details) => log(level, maskSecrets(message, secrets), details === undefined ? undefined : maskSecretsIn(details, secrets));
}

export async function sendFromTab(send: WorkbenchSend): Promise<"sent" | "websocket"> {
  const { workspace, request, tab } = send;
  const workspaceId = workspace.id;
  const deps = send.deps ?? {};
  const now = deps.now ?? Date.now;
  const makeId = deps.makeId ?? (() => crypto.randomUUID());
  const update = (change: (w: Workspace) => Workspace) => send.updateWorkspace(workspaceId, change);

  const scopes = buildScopeMap(workspace, send.activeEnvironmentId, send.sourceNodeId);
  const values = valueMap(scopes);
  const log = maskingLog(send.log, secretValues(scopes));
  const resolved = resolveRequest(request, values);
  if (isWebSocketUrl(resolved.url) && send.connectWebSocket) {
    send.connectWebSocket(request, values);
    return "websocket";
  }

  tab.begin();
  update((w) => ({ ...w, history: addToHistory(w.history, historyEntryFor(request, makeId(), now())) }));
  log("info", `Sending ${resolved.method} request to ${resolved.url}`, {
    headers: resolved.headers,
    params: resolved.params,
    body: resolved.bodyContent,
  });

  const collector = new StreamCollector((events) => tab.appendStreamEvents(events), now);
  const bridge = deps.bridge ?? pageBridge;
  const endSubscription = await subscribeToStream(bridge, request.id, (events) => collector.add(events));
  try {
    const result = await runRequest(request, workspace.cookieJar, values, { ...deps, bridge });
    update((w) => writeBackVariables(w, scopes, result.variableChanges, makeId));
    if (result.unresolvedVariables.length > 0) {
      const list = result.unresolvedVariables.map((name) => `{{${name}}}`).join(", ");
      log("error", `Unresolved variables: ${list} — check your environments or folder variables.`);
    }
    for (const entry of result.scriptLogs) log(entry.level === "error" ? "error" : "info", `[Script] ${entry.message}`);
    for (const test of result.testResults)
      log(test.passed ? "success" : "error", `[Test] ${test.name}${test.error ? ` — ${test.error}` : ""}`);
    tab.finish(result.response, result.testResults);
    const { setCookies } = result.response;
    if (setCookies && setCookies.length > 0)
      update((w) => ({ ...w, cookieJar: mergeSetCookies(w.cookieJar, setCookies, result.response.url, makeId) }));
    summarize(result.response, log);
  } catch (error) {
    log("error", `Exception during request: ${errorText(error)}`);
    console.error("Sending the request failed:", error);
    tab.stopLoading();
  } finally {
    collector.finish();
    endSubscription();
  }
  return "sent";
}

/** Cancel for the active tab: only a loading request tab has something to cancel. */
export function cancelFromTab(tab: { isLoading: boolean; requestId: string }, bridge: RequestBridge = pageBridge): Promise<void> {
  return tab.isLoading ? cancelHttpRequest(bridge, tab.requestId) : Promise.resolve();
}
