// Google sign-in through the cloud service: the service talks to Google, the page only polls.
import { challengeFor, makeVerifier } from "../model/pkce";
import type { GoogleAnswer } from "../model/storedUser";

export const GOOGLE_EXPIRED = "Google sign-in expired. Please try again.";
export const GOOGLE_GENERIC = "Could not sign in with Google. Please try again.";
const POPUP_BLOCKED = "Allow popups for Quorvelin and try Google sign-in again.";
const START_INVALID = "Could not start Google sign-in. Please try again.";
const SESSION_INVALID = "Google sign-in returned an invalid session. Please try again.";
const UNEXPECTED = "Google sign-in returned an unexpected response. Please try again.";
const FLOW_LIMIT_MS = 300_000;
const POLL_INTERVAL_MS = 2_000;

const MESSAGES_BY_CODE: Record<string, string> = {
  google_not_configured: "Google sign-in is not available yet. Please use email and password.",
  google_expired: GOOGLE_EXPIRED,
  google_invalid_session: "This sign-in session is no longer valid. Please try again.",
  google_cancelled: "Google sign-in was cancelled. Please try again.",
  google_account_conflict:
    "Sign in with your existing password and confirm your email before using Google. This account could not be linked automatically.",
  google_failed: "Google sign-in failed. Please try again.",
};

export interface Popup {
  location: { href: string };
  close(): void;
}

export interface GoogleDeps {
  baseUrl: () => Promise<string>;
  fetch: typeof fetch;
  now: () => number;
  insideShell: boolean;
  openExternal: (url: string) => Promise<void>;
  openPopup: () => Popup | null;
  setTimer: (run: () => void, ms: number) => unknown;
  clearTimer: (timer: unknown) => void;
}

export interface GoogleOptions {
  signal?: AbortSignal;
  onVerificationCode?: (code: string) => void;
}

/** The message for a Google call answered outside 2xx. */
export async function googleFailureMessage(response: Response): Promise<string> {
  let code: unknown;
  try {
    code = ((await response.json()) as { code?: unknown })?.code;
  } catch {
    code = undefined;
  }
  if (typeof code === "string" && code in MESSAGES_BY_CODE) return MESSAGES_BY_CODE[code];
  if (response.status === 429) return "Too many sign-in attempts. Please wait a minute and try again.";
  return GOOGLE_GENERIC;
}

interface StartAnswer {
  authorizationUrl: string;
  expiresAt: number;
  sessionId: string;
  verificationCode: string;
}

function checkStartAnswer(answer: unknown, base: string): StartAnswer {
  const a = (answer ?? {}) as Record<string, unknown>;
  const url = new URL(String(a.authorizationUrl)); // a text that is no URL fails with the platform's own error
  const expiresAt = typeof a.expiresAt === "string" || typeof a.expiresAt === "number" ? new Date(a.expiresAt).getTime() : NaN;
  const valid =
    url.origin === new URL(base).origin &&
    (url.protocol === "https:" || url.protocol === "http:") &&
    !Number.isNaN(expiresAt) &&
    typeof a.sessionId === "string" &&
    a.sessionId !== "" &&
    typeof a.verificationCode === "string" &&
    a.verificationCode !== "";
  if (!valid) throw new Error(START_INVALID);
  return { authorizationUrl: url.href, expiresAt, sessionId: a.sessionId as string, verificationCode: a.verificationCode as string };
}

function isGoogleAnswer(value: unknown): value is GoogleAnswer {
  const a = (value ?? {}) as Record<string, unknown>;
  return (
    typeof a.id === "number" &&
    typeof a.name === "string" &&
    typeof a.email === "string" &&
    typeof a.token === "string" &&
    a.token !== "" &&
    Array.isArray(a.permissions) &&
    a.permissions.every((p) => typeof p === "string")
  );
}

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("Aborted", "AbortError");
}

function wait(ms: number, signal: AbortSignal, deps: GoogleDeps): Promise<void> {
  return new Promise((resolve) => {
    const timer = deps.setTimer(finish, ms);
    function finish() {
      deps.clearTimer(timer);
      signal.removeEventListener("abort", finish);
      resolve();
    }
    signal.addEventListener("abort", finish, { once: true });
  });
}

/** Runs the whole flow; resolves with the service's user or null when the caller aborted. */
export async function runGoogleSignIn(deps: GoogleDeps, options: GoogleOptions = {}): Promise<GoogleAnswer | null> {
  const outer = options.signal;
  if (outer?.aborted) return null;

  let popup: Popup | null = null;
  if (!deps.insideShell) {
    popup = deps.openPopup();
    if (!popup) throw new Error(POPUP_BLOCKED);
    // The link back to the opener stays: Chromium lets only a window's opener close it once it
    // shows another site, and the pop-up must close however the flow ends.
  }

  const inner = new AbortController();
  const followOuter = () => inner.abort(outer?.reason);
  outer?.addEventListener("abort", followOuter, { once: true });
  const expire = () => inner.abort(new Error(GOOGLE_EXPIRED));
  let timer = deps.setTimer(expire, FLOW_LIMIT_MS);

  try {
    const base = (await deps.baseUrl()).replace(/\/+$/, "");
    const post = (path: string, body: unknown) =>
      deps.fetch(base + path, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(body),
        credentials: "omit",
        cache: "no-store",
        signal: inner.signal,
      });

    const verifier = makeVerifier();
    const started = await post("/auth/google/start", { codeChallenge: await challengeFor(verifier) });
    if (!started.ok) throw new Error(await googleFailureMessage(started));
    const start = checkStartAnswer(await started.json().catch(() => null), base);

    const remaining = Math.min(start.expiresAt - deps.now(), FLOW_LIMIT_MS);
    if (remaining <= 0) throw new Error(GOOGLE_EXPIRED);
    deps.clearTimer(timer);
    timer = deps.setTimer(expire, remaining);

    options.onVerificationCode?.(start.verificationCode);
    if (popup) popup.location.href = start.authorizationUrl;
    else await deps.openExternal(start.authorizationUrl);

    while (deps.now() < start.expiresAt) {
      if (inner.signal.aborted) throw abortError(inner.signal);
      const answer = await post("/auth/google/exchange", { sessionId: start.sessionId, codeVerifier: verifier });
      if (answer.status === 200) {
        const user: unknown = await answer.json().catch(() => null);
        if (inner.signal.aborted) throw abortError(inner.signal);
        if (!isGoogleAnswer(user)) throw new Error(SESSION_INVALID);
        return outer?.aborted ? null : user;
      }
      if (answer.status === 202) {
        await wait(POLL_INTERVAL_MS, inner.signal, deps);
        continue;
      }
      if (answer.ok) throw new Error(UNEXPECTED);
      throw new Error(await googleFailureMessage(answer));
    }
    throw new Error(GOOGLE_EXPIRED);
  } catch (error) {
    if (inner.signal.aborted) throw abortError(inner.signal);
    throw error;
  } finally {
    deps.clearTimer(timer);
    outer?.removeEventListener("abort", followOuter);
    popup?.close();
  }
}
