// The proxy's commands and events, one wrapper each.
import { invoke, listen, subscription } from "@/lib/bridge/bridge";
import type { HttpRequest } from "@/features/workspace";
import type { ProxyState, SessionDetail, SessionSummary, SystemProxyState } from "../model/records";

export const startProxyServer = (port: number, enableHttps: boolean) =>
  invoke<ProxyState>("start_proxy_server", { config: { port, enableHttps } });
export const stopProxyServer = () => invoke<null>("stop_proxy_server");
export const getProxyState = () => invoke<ProxyState>("get_proxy_state");
export const getSessionDetail = (sessionId: string) => invoke<SessionDetail>("get_session_detail", { sessionId });
export const clearProxySessions = () => invoke<null>("clear_proxy_sessions");
export const installCaCertificate = () => invoke<boolean>("install_ca_certificate");
export const uninstallCaCertificate = () => invoke<boolean>("uninstall_ca_certificate");
export const setSystemProxy = (enable: boolean, port: number) => invoke<null>("set_system_proxy", { enable, port });
export const getSystemProxyState = () => invoke<SystemProxyState>("get_system_proxy_state");

function listenForSummaries(event: string, onSession: (session: SessionSummary) => void): () => void {
  return subscription(event, listen<SessionSummary>(event, (message) => onSession(message.payload)));
}

export const onSessionStart = (onSession: (session: SessionSummary) => void) => listenForSummaries("proxy://session-start", onSession);
export const onSessionEnd = (onSession: (session: SessionSummary) => void) => listenForSummaries("proxy://session", onSession);

/** Sends a request through the program's own HTTP client; the answer is read field by field by the caller. */
export const executeHttpRequest = (request: HttpRequest) => invoke<Record<string, unknown>>("execute_http_request", { request });
