// The values the interface writes when it creates records, and the readers' defaults.
import type { HttpRequest, Workspace } from "./records";

export const WORKSPACE_COLORS = ["#6366f1", "#ec4899", "#10b981", "#f59e0b", "#3b82f6", "#8b5cf6"] as const;
/** Shown where a workspace has no colour. */
export const FALLBACK_WORKSPACE_COLOR = "#818cf8";

export const FIRST_WORKSPACE_NAME = "My Workspace";
export const FIRST_WORKSPACE_DESCRIPTION = "Default workspace";

export const HTTP_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"] as const;

export const METHOD_COLORS: Readonly<Record<string, string>> = {
  GET: "oklch(76.5% .177 163.223)",
  POST: "oklch(70.7% .165 254.624)",
  PUT: "oklch(82.8% .189 84.429)",
  PATCH: "oklch(70.2% .183 293.541)",
  DELETE: "oklch(70.4% .191 22.216)",
  HEAD: "oklch(70.4% .04 256.788)",
  OPTIONS: "oklch(70.4% .04 256.788)",
};

// The sample REST service of a new request is a build setting.
const SAMPLE_API_ORIGIN: string =
  (import.meta.env?.VITE_SAMPLE_API_ORIGIN as string | undefined) ?? "https://jsonplaceholder.typicode.com";

/** The "New Request" template. */
export function newRequestTemplate(): HttpRequest {
  return {
    id: "default",
    name: "New Request",
    method: "GET",
    url: `${SAMPLE_API_ORIGIN.replace(/\/+$/, "")}/todos/1`,
    params: [],
    headers: [
      { id: "1", key: "Accept", value: "application/json", enabled: true },
      { id: "2", key: "Content-Type", value: "application/json", enabled: true },
    ],
    auth: { type: "none", bearerToken: "", basicUsername: "", basicPassword: "" },
    bodyType: "json",
    bodyContent: JSON.stringify({ title: "foo", body: "bar", userId: 1 }, null, 2),
    bodyParams: [],
    followRedirects: true,
    followOriginalMethod: false,
    followAuthorizationHeader: false,
    removeRefererOnRedirect: false,
    timeout: 10000,
    verifySSL: true,
    httpVersion: "default",
    encodeUrl: true,
    strictHttpParser: false,
    disableCookieJar: false,
    useServerCipherSuite: false,
    disabledTlsProtocols: [],
    cipherSuites: "",
    description: "",
    useProxy: true,
  };
}

export interface Makers {
  id: () => string;
  now: () => number;
  random: () => number;
}

export const platformMakers: Makers = { id: () => crypto.randomUUID(), now: Date.now, random: Math.random };

export function randomWorkspaceColor(random: () => number): string {
  return WORKSPACE_COLORS[Math.min(WORKSPACE_COLORS.length - 1, Math.floor(random() * WORKSPACE_COLORS.length))];
}

export function newWorkspace(name: string, description: string, make: Makers = platformMakers): Workspace {
  return {
    id: make.id(),
    name,
    description,
    color: randomWorkspaceColor(make.random),
    collections: [],
    history: [],
    cookieJar: [],
    environments: [],
    globalVariables: [],
    members: [],
    lastModified: make.now(),
    membershipStatus: "owner",
  };
}

const listOr = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** Reads a stored workspace: missing lists become empty lists, never a failure. */
export function normalizeWorkspace(raw: Record<string, unknown>): Workspace {
  return {
    ...(raw as unknown as Workspace),
    collections: listOr(raw.collections),
    history: listOr(raw.history),
    cookieJar: listOr(raw.cookieJar),
    environments: listOr<Record<string, unknown>>(raw.environments).map((env) => ({
      ...(env as unknown as Workspace["environments"][number]),
      variables: listOr(env?.variables),
    })),
    globalVariables: listOr(raw.globalVariables),
    members: listOr(raw.members),
  };
}
