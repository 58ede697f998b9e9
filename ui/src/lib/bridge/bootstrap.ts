import { IPC_TOKEN_KEY } from "./carrier";

/**
 * Splits the browser carrier's secret out of the address fragment ("#token=..."). Gives the
 * token, if any, and the fragment to keep (empty when the token was all of it).
 */
export function splitTokenFragment(hash: string): { token: string | null; rest: string } {
  const text = hash.startsWith("#") ? hash.slice(1) : hash;
  if (text === "") return { token: null, rest: "" };
  const params = new URLSearchParams(text);
  const token = params.get("token");
  if (token === null) return { token: null, rest: hash };
  params.delete("token");
  const rest = params.toString();
  return { token, rest: rest === "" ? "" : `#${rest}` };
}

/** Moves the secret from the address into session storage, so it is neither shown nor kept in history. */
export function moveTokenToSessionStorage(location: Location, history: History, storage: Storage): void {
  const { token, rest } = splitTokenFragment(location.hash);
  if (token === null) return;
  storage.setItem(IPC_TOKEN_KEY, token);
  history.replaceState(history.state, "", `${location.pathname}${location.search}${rest}`);
}
