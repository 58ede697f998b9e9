import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { control, startCloudStandin, type CloudStandin } from "@/lib/testing/standin";
import { GOOGLE_EXPIRED, runGoogleSignIn, type GoogleDeps, type Popup } from "./googleSignIn";

let standin: CloudStandin;
beforeAll(async () => {
  standin = await startCloudStandin();
});
afterAll(() => standin.close());
beforeEach(() => control(standin, "reset", {}));

/**
 * The flow's clock is virtual: it moves only when nothing is in flight and a timer is the next
 * thing to happen, so the 300 s limit and the 2 s polls take no wall time and no machine load
 * can make a request look slow. It starts with the first request: before it the flow is still
 * working out its challenge.
 */
function virtualTime() {
  const start = Date.now();
  let now = start;
  let inFlight = 0;
  let nextId = 1;
  let pumping = false;
  let armed = false;
  const timers = new Map<number, { due: number; run: () => void }>();
  const pump = () => {
    if (pumping) return;
    pumping = true;
    setImmediate(() => {
      pumping = false;
      if (!armed || inFlight > 0 || timers.size === 0) return;
      const [id, timer] = [...timers].reduce((a, b) => (b[1].due < a[1].due ? b : a));
      timers.delete(id);
      now = Math.max(now, timer.due);
      timer.run();
      pump();
    });
  };
  const countedFetch: typeof fetch = async (input, init) => {
    inFlight++;
    armed = true;
    try {
      const response = await fetch(input, init);
      const body = await response.arrayBuffer();
      return new Response(response.status === 204 ? null : body, { status: response.status, headers: response.headers });
    } finally {
      inFlight--;
      pump();
    }
  };
  return {
    fetch: countedFetch,
    now: () => now,
    elapsed: () => now - start,
    setTimer: (run: () => void, ms: number) => {
      const id = nextId++;
      timers.set(id, { due: now + ms, run });
      pump();
      return id;
    },
    clearTimer: (id: unknown) => void timers.delete(id as number),
  };
}

function deps(overrides: Partial<GoogleDeps> = {}) {
  const opened: string[] = [];
  const popups: Array<Popup & { closed: boolean }> = [];
  const clock = virtualTime();
  const d: GoogleDeps = {
    baseUrl: async () => standin.apiUrl + "/",
    fetch: clock.fetch,
    now: clock.now,
    insideShell: true,
    openExternal: async (url) => void opened.push(url),
    openPopup: () => {
      const popup = { location: { href: "about:blank" }, closed: false, close: () => (popup.closed = true) };
      popups.push(popup);
      return popup;
    },
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
    ...overrides,
  };
  return { d, opened, popups, virtualElapsed: clock.elapsed };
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
    expect(virtualElapsed()).toBe(6_000);
    const calls = (await control(standin, "requests")) as Array<{ path: string; body: Record<string, unknown> }>;
    expect(calls.filter((c) => c.path === "/auth/google/exchange")).toHaveLength(4);
  });

  it("outside the shell the pop-up opens first, shows the service and closes", async () => {
    await control(standin, "google", { pendingPolls: 0 });
    const { d, popups, opened } = deps({ insideShell: false });
    await runGoogleSignIn(d);
    expect(popups).toHaveLength(1);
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
    expect(virtualElapsed()).toBe(300_000);
  }, 30_000); // 150 real polls: quick alone, slow on a loaded machine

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
