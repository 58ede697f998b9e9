import { describe, expect, it } from "vitest";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { AUTH_USER_KEY, GUEST_USER, UserStore, userFromGoogleAnswer, userFromPasswordAnswer } from "./storedUser";

function setup() {
  const storage = memoryStorage();
  const secrets = memorySecrets();
  return { storage, secrets, store: new UserStore(storage, secrets) };
}

describe("records written by each way in", () => {
  it.each([
    [{ id: 7, email: "a@b.test", name: "Ana", token: "t" }, "typed@b.test", { id: 7, email: "a@b.test", name: "Ana", token: "t" }],
    [{ token: "t" }, "maria.silva@b.test", { id: "0", email: "maria.silva@b.test", name: "maria.silva", token: "t" }],
  ])("password answer %j", (answer, typed, expected) => {
    expect(userFromPasswordAnswer(answer, typed)).toEqual(expected);
  });

  it("Google answer: the numeric id becomes text and the address counts as confirmed", () => {
    expect(userFromGoogleAnswer({ id: 12, name: "G", email: "g@x.test", token: "tk", permissions: [] })).toEqual({
      id: "12",
      name: "G",
      email: "g@x.test",
      token: "tk",
      isEmailConfirmed: true,
    });
  });
});

describe("UserStore", () => {
  it("keeps the token only in protected storage and joins it back on read", async () => {
    const { storage, secrets, store } = setup();
    await store.write({ id: 3, name: "Ana", email: "a@b.test", token: "secret-token" });
    expect(storage.items.get(AUTH_USER_KEY)).not.toContain("secret-token");
    expect(JSON.parse(storage.items.get(AUTH_USER_KEY)!)).toEqual({ id: 3, name: "Ana", email: "a@b.test" });
    expect(secrets.items.get(AUTH_USER_KEY)).toBe("secret-token");

    const reread = new UserStore(storage, secrets);
    expect(await reread.read()).toEqual({ id: 3, name: "Ana", email: "a@b.test", token: "secret-token" });
    expect(reread.currentToken()).toBe("secret-token");
  });

  it("moves a token left in local storage by an older version", async () => {
    const { storage, secrets, store } = setup();
    storage.setItem(AUTH_USER_KEY, JSON.stringify({ id: 1, name: "Old", email: "o@b.test", token: "legacy" }));
    expect(await store.read()).toEqual({ id: 1, name: "Old", email: "o@b.test", token: "legacy" });
    expect(storage.items.get(AUTH_USER_KEY)).not.toContain("legacy");
    expect(secrets.items.get(AUTH_USER_KEY)).toBe("legacy");
  });

  it.each(["{not json", "[1]", "null", '"text"'])("a stored %s counts as no user", async (text) => {
    const { storage, store } = setup();
    storage.setItem(AUTH_USER_KEY, text);
    expect(await store.read()).toBeNull();
  });

  it("the guest has no token and leaves protected storage empty", async () => {
    const { secrets, store } = setup();
    secrets.items.set(AUTH_USER_KEY, "stale");
    await store.write(GUEST_USER);
    expect(secrets.items.has(AUTH_USER_KEY)).toBe(false);
    expect(await store.read()).toEqual(GUEST_USER);
    secrets.items.set(AUTH_USER_KEY, "left behind");
    expect((await store.read())?.token).toBe("");
  });

  it("a token that cannot be protected writes no record", async () => {
    const { storage, secrets, store } = setup();
    secrets.failWrites = true;
    await expect(store.write({ id: 1, name: "A", email: "a@b.test", token: "t" })).rejects.toBe("Secret Service is not available");
    expect(storage.items.has(AUTH_USER_KEY)).toBe(false);
    expect(store.currentToken()).toBe("");
  });

  it("remove clears both stores", async () => {
    const { storage, secrets, store } = setup();
    await store.write({ id: 1, name: "A", email: "a@b.test", token: "t" });
    await store.remove();
    expect(storage.items.size + secrets.items.size).toBe(0);
    expect(store.currentToken()).toBe("");
  });
});
