import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { control, startCloudStandin, type CloudStandin } from "@/lib/testing/standin";
import { createApiRequest } from "./apiClient";
import { AUTH_USER_KEY, GUEST_USER, UserStore } from "../model/storedUser";

let standin: CloudStandin;
beforeAll(async () => {
  standin = await startCloudStandin();
});
afterAll(() => standin.close());
beforeEach(() => control(standin, "reset", {}));

function setup() {
  const storage = memoryStorage();
  const secrets = memorySecrets();
  const store = new UserStore(storage, secrets);
  let unauthorized = 0;
  const apiRequest = createApiRequest({
    baseUrl: async () => standin.apiUrl,
    store,
    fetch,
    onUnauthorized: () => unauthorized++,
  });
  return { storage, secrets, store, apiRequest, unauthorizedCount: () => unauthorized };
}

type Seen = Array<{ path: string; authorization: string | null }>;

describe("apiRequest", () => {
  it("sends the bearer token of the signed-in user and reads JSON answers", async () => {
    const { store, apiRequest } = setup();
    await control(standin, "users", { email: "a@b.test", password: "pw", name: "Ana" });
    const login = await apiRequest<{ token: string; name: string }>("/auth/login", {
      method: "POST",
      body: JSON.stringify({ email: "a@b.test", password: "pw" }),
    });
    expect(login.name).toBe("Ana");
    await store.write({ id: 1, name: "Ana", email: "a@b.test", token: login.token });
    expect(await apiRequest("/workspaces")).toEqual([]);
    const seen = (await control(standin, "requests")) as Seen;
    expect(seen.at(-1)).toMatchObject({ path: "/workspaces", authorization: `Bearer ${login.token}` });
  });

  it("an empty answer reads as an empty object", async () => {
    const { apiRequest } = setup();
    expect(await apiRequest("/auth/forgot-password", { method: "POST", body: '{"email":"a@b.test"}' })).toEqual({});
  });

  it("a guest's calls carry no Authorization header", async () => {
    const { store, apiRequest } = setup();
    await store.write(GUEST_USER);
    await apiRequest("/auth/forgot-password", { method: "POST", body: '{"email":"x@y.test"}' });
    const seen = (await control(standin, "requests")) as Seen;
    expect(seen.at(-1)?.authorization).toBeNull();
  });

  it("a 401 removes the stored user and its token, tells the page and fails with the body", async () => {
    const { storage, secrets, store, apiRequest, unauthorizedCount } = setup();
    await store.write({ id: 1, name: "Ana", email: "a@b.test", token: "revoked" });
    await expect(apiRequest("/workspaces")).rejects.toThrow("Unauthorized");
    expect(storage.items.has(AUTH_USER_KEY)).toBe(false);
    expect(secrets.items.has(AUTH_USER_KEY)).toBe(false);
    expect(unauthorizedCount()).toBe(1);
  });

  it("a failure with an empty body names the status", async () => {
    const server = (await import("node:http")).createServer((_q, r) => r.writeHead(500).end());
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const { port } = server.address() as { port: number };
    const { store } = setup();
    const apiRequest = createApiRequest({ baseUrl: async () => `http://127.0.0.1:${port}`, store, fetch, onUnauthorized: () => {} });
    await expect(apiRequest("/x")).rejects.toThrow("HTTP error! status: 500");
    server.close();
  });
});
