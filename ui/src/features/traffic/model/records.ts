// The proxy's records as they cross the bridge.

/** A captured exchange as the two proxy events carry it. */
export interface SessionSummary {
  id: string;
  sequence: number;
  method: string;
  url: string;
  host: string;
  /** With "?" and the query when the target has one. */
  path: string;
  /** "HTTP" or "HTTPS" (tunnels are "HTTPS"). */
  protocol: string;
  /** Null while in flight, and for a request dropped before its answer ("Aborted"). */
  status: number | null;
  statusText: string | null;
  contentType: string | null;
  requestSize: number;
  responseSize: number;
  time: number;
  timestamp: string;
}

/** The whole session, fetched on demand while the back end still holds it. */
export interface SessionDetail extends SessionSummary {
  requestHeaders: Record<string, string>;
  requestBody: string | null;
  responseHeaders: Record<string, string>;
  /** Text, or a "data:" URL with base64 content for an image. */
  responseBody: string | null;
  isResponseJson: boolean;
  /** Present only when the body kept is less than `requestSize`: its first part only, or none. */
  requestBodyCut?: true;
  /** Present only when the body kept is less than `responseSize`. */
  responseBodyCut?: true;
}

export interface ProxyState {
  isRunning: boolean;
  port: number;
  sessionCount: number;
  caInstalled: boolean;
}

export interface SystemProxyState {
  enabled: boolean;
  localPort: number | null;
}
