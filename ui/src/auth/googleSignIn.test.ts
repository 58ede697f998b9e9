import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { control, startCloudStandin, type CloudStandin } from "../testing/standin";
import { GOOGLE_EXPIRED, runGoogleSignIn, type GoogleDeps, type Popup } from "./googleSignIn";

let standin: CloudStandin;
beforeAll(async () => {
  standin = await startCloudStandin();
});
afterAll(() => standin.close());
beforeEach(() => control(standin, "reset", {}));

// The flow's clock runs 500 times faster than the wall clock: 300 s of sign-in take 0.6 s.
const SCALE = 500;

function deps(overrides: Partial<GoogleDeps> = {}) {
  const opened: string[] = [];
  const popups: Array<Popup & { closed: boolean }> = [];
  const started = Date.now();
  const d: GoogleDeps = {
    baseUrl: async () => standin.apiUrl + "/",
    fetch,
    now: () => started + (Date.now() - started) * SCALE,
    insideShell: true,
    openExternal: async (url) => void opened.push(url),
    openPopup: () => {
      const popup = { location: { href: "about:blank" }, opener: {} as unknown, closed: false, close: () => (popup.closed = true) };
      popups.push(popup);
      return popup;
    },
    setTimer: (run, ms) => setTimeout(run, ms / SCALE),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
    ...overrides,
  };
  return { d, opened, popups, virtualElapsed: () => (Date.now() - started) * SCALE };
}

describe("Google sign-in", () => {
  it("polls while the service answers 202 and ends with the user", async () => {
    await control(standin, "google", { pendingPolls: 3 });
    const { d, opened, virtualElapsed } = deps();
    const codes: string[] = [];
    const user = await runGoogleSignIn(d, { onVerificationCode: (c) => codes.push(c) });
    expect(user).toMatchObject({ name: "Google User", email: "google.user@example.test", permissions: ["workspaces"] });
    expect(codes).toEqual(["QX-4821"]);
    expect(opened).toHaveLength(1);
    expect(opened[0]).toMatch(new RegExp(`^${standin.origin}/google/authorize\\?session=`));
    expect(virtualElapsed()).toBeGreaterThanOrEqual(6_000);
    const calls = (await control(standin, "requests")) as Array<{ path: string; body: Record<string, unknown> }>;
    expect(calls.filter((c) => c.path === "/auth/google/exchange")).toHaveLength(4);
  });

  it("outside the shell the pop-up opens first, loses its opener, shows the service and closes", async () => {
    await control(standin, "google", { pendingPolls: 0 });
    const { d, popups, opened } = deps({ insideShell: false });
    await runGoogleSignIn(d);
    expect(popups).toHaveLength(1);
    expect(popups[0].opener).toBeNull();
    expect(popups[0].location.href).toMatch(/\/google\/authorize\?session=/);
    expect(popups[0].closed).toBe(true);
    expect(opened).toEqual([]);
  });

  it("a blocked pop-up fails before anything is sent", async () => {
    const { d } = deps({ insideShell: false, openPopup: () => null });
    await expect(runGoogleSignIn(d)).rejects.toThrow("Allow popups for Quorvelin and try Google sign-in again.");
    expect(await control(standin, "requests")).toEqual([]);
  });

  it("ends after 300 s even when the service allows 10 minutes", async () => {
    await control(standin, "google", { expiresInMs: 600_000 });
    const { d, virtualElapsed } = deps();
    await expect(runGoogleSignIn(d)).rejects.toThrow(GOOGLE_EXPIRED);
    expect(virtualElapsed()).toBeGreaterThanOrEqual(300_000);
    expect(virtualElapsed()).toBeLessThan(600_000); // the service would have allowed 600 s
  });

  it("an authorization address on another host fails at once and opens nothing", async () => {
    await control(standin, "google", { authorizationOrigin: "https://elsewhere.example.test" });
    const { d, opened } = deps();
    await expect(runGoogleSignIn(d)).rejects.toThrow("Could not start Google sign-in. Please try again.");
    expect(opened).toEqual([]);
  });

  it("an already expired session fails with the expiry message", async () => {
    await control(standin, "google", { expiresInMs: -1000 });
    await expect(runGoogleSignIn(deps().d)).rejects.toThrow(GOOGLE_EXPIRED);
  });

  it.each([
    [{ id: 1, name: "N", email: "e@x.test", token: "t" }, "permissions missing"],
    [{ id: "1", name: "N", email: "e@x.test", token: "t", permissions: [] }, "id as text"],
    [{ id: 1, name: "N", email: "e@x.test", token: "", permissions: [] }, "empty token"],
  ])("an exchange answer %j (%s) is refused", async (exchangeAnswer, _why) => {
    await control(standin, "google", { pendingPolls: 0, exchangeAnswer });
    await expect(runGoogleSignIn(deps().d)).rejects.toThrow("Google sign-in returned an invalid session. Please try again.");
  });

  it.each([
    [400, { code: "google_not_configured" }, "Google sign-in is not available yet. Please use email and password."],
    [409, { code: "google_account_conflict" }, "Sign in with your existing password and confirm your email before using Google. This account could not be linked automatically."],
    [429, { code: "other" }, "Too many sign-in attempts. Please wait a minute and try again."],
    [500, "not json", "Could not sign in with Google. Please try again."],
  ])("a start answered %i %j fails with its message", async (startStatus, startBody, message) => {
    await control(standin, "google", { startStatus, startBody });
    await expect(runGoogleSignIn(deps().d)).rejects.toThrow(message);
  });

  it("cancelling during polling stops polling and resolves nothing", async () => {
    const controller = new AbortController();
    const { d } = deps();
    const running = runGoogleSignIn(d, { signal: controller.signal, onVerificationCode: () => setTimeout(() => controller.abort(), 10) });
    await expect(running).rejects.toMatchObject({ name: "AbortError" });
    const before = ((await control(standin, "requests")) as unknown[]).length;
    await new Promise((r) => setTimeout(r, 30));
    expect(((await control(standin, "requests")) as unknown[]).length).toBe(before);
  });

  it("an already aborted signal starts nothing", async () => {
    const controller = new AbortController();
    controller.abort();
    expect(await runGoogleSignIn(deps().d, { signal: controller.signal })).toBeNull();
    expect(await control(standin, "requests")).toEqual([]);
  });
});
