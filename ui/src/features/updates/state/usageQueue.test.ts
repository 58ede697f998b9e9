import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "@/lib/testing/memoryStores";
import { UsageQueue, type UsageDeps } from "./usageQueue";

function queue(overrides: Partial<UsageDeps> = {}) {
  const posts: { url: string; init: RequestInit; body: any }[] = [];
  const storage = memoryStorage();
  const deps: UsageDeps = {
    storage,
    baseUrl: async () => "http://127.0.0.1:9/api/v1",
    token: () => "",
    version: async () => "1.4.4",
    post: async (url, init) => void posts.push({ url, init, body: JSON.parse(String(init.body)) }),
    userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
    now: () => new Date(Date.UTC(2026, 2, 5, 10, 20, 30, 456)),
    makeId: () => "anon-1",
    ...overrides,
  };
  return { q: new UsageQueue(deps), posts, storage };
}

describe("usage events", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] }));
  afterEach(() => vi.useRealTimers());

  it("starts with app_opened and posts a batch every 30 s with the anonymous id, version and system", async () => {
    const { q, posts, storage } = queue({ token: () => "tok-1" });
    await q.start();
    q.track("request_executed", { method: "GET", bodyType: "json", statusClass: "2xx" });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(posts).toHaveLength(1);
    expect(posts[0].url).toBe("http://127.0.0.1:9/api/v1/telemetry/events");
    expect(posts[0].init.headers).toEqual({ "Content-Type": "application/json", Authorization: "Bearer tok-1" });
    expect(posts[0].body).toEqual({
      anonymousId: "anon-1",
      appVersion: "1.4.4",
      os: "linux",
      events: [
        { name: "app_opened", occurredAt: "2026-03-05T10:20:30.456Z" },
        { name: "request_executed", properties: { method: "GET", bodyType: "json", statusClass: "2xx" }, occurredAt: "2026-03-05T10:20:30.456Z" },
      ],
    });
    expect(storage.getItem("quorvelin_telemetry_anon_id")).toBe("anon-1");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(posts).toHaveLength(1);
    q.stop();
  });

  it("a guest's batch carries no Authorization, and a failed version read sends null", async () => {
    const { q, posts } = queue({ version: async () => Promise.reject(new Error("no shell")) });
    await q.start();
    await q.send();
    expect(posts[0].init.headers).toEqual({ "Content-Type": "application/json" });
    expect(posts[0].body.appVersion).toBeNull();
    q.stop();
  });

  it("keeps 200 of 250 events while the service is unreachable and loses 50 at each post", async () => {
    const post = vi.fn(async () => Promise.reject(new TypeError("Failed to fetch")));
    const { q } = queue({ post });
    for (let i = 0; i < 250; i++) q.track("curl_imported");
    expect(q.queued()).toHaveLength(200);
    await q.send();
    expect(q.queued()).toHaveLength(150);
    await q.send();
    expect(q.queued()).toHaveLength(100);
    expect(post).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["true", 0],
    ["TRUE", 1],
    ["yes", 1],
  ])("the opt-out key holding %j leaves %i batches sent", async (value, batches) => {
    const { q, posts, storage } = queue();
    storage.setItem("quorvelin_telemetry_opt_out", value);
    q.track("curl_imported");
    await q.send();
    expect(posts).toHaveLength(batches);
  });

  it("sends with keep-alive when the page is hidden or unloaded", async () => {
    const { q, posts } = queue();
    const handlers = new Map<string, () => void>();
    const page = {
      addEventListener: (name: string, handler: () => void) => void handlers.set(name, handler),
      document: { visibilityState: "hidden" as DocumentVisibilityState, addEventListener: (name: string, handler: () => void) => void handlers.set(name, handler) },
    };
    await q.start(page as never);
    handlers.get("visibilitychange")!();
    await vi.advanceTimersByTimeAsync(0);
    expect(posts[0].init.keepalive).toBe(true);
    q.track("curl_imported");
    handlers.get("beforeunload")!();
    await vi.advanceTimersByTimeAsync(0);
    expect(posts).toHaveLength(2);
    q.stop();
  });

  it("carries no URL, header value, variable value or body: only the named properties with plain words", async () => {
    const { q, posts } = queue();
    q.track("request_executed", {
      method: "POST",
      bodyType: "json",
      statusClass: "http://api.test/users?token=secret",
      url: "http://api.test/users",
      headers: { Authorization: "Bearer secret" },
      body: '{"password":"hunter2"}',
    });
    q.track("collection_run", { requests: 3, failed: 1, stopped: false, folder: "Secret folder" });
    q.track("code_copied", { language: "Bearer abc.def" });
    q.track("request_sent_with_body", { body: "x" });
    await q.send();
    const text = JSON.stringify(posts[0].body);
    for (const leak of ["api.test", "secret", "hunter2", "Secret folder", "Bearer"]) expect(text).not.toContain(leak);
    expect(posts[0].body.events.map((e: any) => [e.name, e.properties])).toEqual([
      ["request_executed", { method: "POST", bodyType: "json" }],
      ["collection_run", { requests: 3, failed: 1, stopped: false }],
      ["code_copied", {}],
    ]);
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "linux"],
    ["Mozilla/5.0 (X11; FreeBSD amd64)", "unknown"],
  ])("the user agent %s reports %s", async (userAgent, os) => {
    const { q, posts } = queue({ userAgent });
    q.track("curl_imported");
    await q.send();
    expect(posts[0].body.os).toBe(os);
  });
});
