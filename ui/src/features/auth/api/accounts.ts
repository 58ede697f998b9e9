// The page's account services, wired to local storage, protected storage and the shell.
import { hasBackEnd, isInsideShell } from "@/lib/bridge/bridge";
import { apiBaseUrlSetting, openUrl, secureStorage } from "@/lib/bridge/shell";
import { checkApiBase } from "../model/apiBase";
import { UNAUTHORIZED_EVENT, createApiRequest } from "./apiClient";
import { runGoogleSignIn, type GoogleOptions } from "./googleSignIn";
import { UserStore, userFromGoogleAnswer, userFromPasswordAnswer, type PasswordAnswer, type StoredUser } from "../model/storedUser";

// Used only when the page runs without the shell (the development server).
const FALLBACK_API_URL: string = import.meta.env.VITE_API_URL ?? "https://api.quorvelin.invalid/api/v1";

let apiBase: Promise<string> | null = null;

/** The checked cloud base address; a refused address fails every call with the reason. */
export function apiBaseUrl(): Promise<string> {
  apiBase ??= (hasBackEnd() ? apiBaseUrlSetting() : Promise.resolve(FALLBACK_API_URL)).then((text) => {
    const check = checkApiBase(text);
    if (!check.ok) throw new Error(check.error);
    return check.base;
  });
  return apiBase;
}

export const userStore = new UserStore(window.localStorage, secureStorage);

/** The signed-in user's bearer token, empty for a guest or nobody (for calls made without `apiRequest`). */
export const currentToken = () => userStore.currentToken();

export const apiRequest = createApiRequest({
  baseUrl: apiBaseUrl,
  store: userStore,
  fetch: (input, init) => fetch(input, init),
  onUnauthorized: () => window.dispatchEvent(new Event(UNAUTHORIZED_EVENT)),
});

function post<T>(path: string, body: unknown): Promise<T> {
  return apiRequest<T>(path, { method: "POST", body: JSON.stringify(body) });
}

export async function signInWithPassword(email: string, password: string): Promise<StoredUser> {
  const answer = await post<PasswordAnswer>("/auth/login", { email, password });
  return userFromPasswordAnswer(answer, email);
}

export async function registerAccount(name: string, email: string, password: string): Promise<void> {
  await post("/auth/register", { name, email, password });
}

export async function requestPasswordReset(email: string): Promise<void> {
  await post("/auth/forgot-password", { email });
}

export async function signInWithGoogle(options: GoogleOptions): Promise<StoredUser | null> {
  const answer = await runGoogleSignIn(
    {
      baseUrl: apiBaseUrl,
      fetch: (input, init) => fetch(input, init),
      now: Date.now,
      insideShell: isInsideShell(),
      openExternal: openUrl,
      openPopup: () => window.open("about:blank", "_blank", "popup,width=520,height=720"),
      setTimer: (run, ms) => window.setTimeout(run, ms),
      clearTimer: (timer) => window.clearTimeout(timer as number),
    },
    options,
  );
  return answer ? userFromGoogleAnswer(answer) : null;
}
