import { describe, expect, it, vi } from "vitest";
import { createCloseRequests } from "./closeRequest";

describe("close requests", () => {
  it("closes at once without a guard, and only when the guard agrees with one", async () => {
    const requests = createCloseRequests();
    const close = vi.fn(async () => {});
    await requests.request(close);
    expect(close).toHaveBeenCalledTimes(1);

    let answer = false;
    const remove = requests.guard(async () => answer);
    await requests.request(close);
    expect(close).toHaveBeenCalledTimes(1);
    answer = true;
    await requests.request(close);
    expect(close).toHaveBeenCalledTimes(2);

    remove();
    answer = false;
    await requests.request(close);
    expect(close).toHaveBeenCalledTimes(3);
  });

  it("asks once while a question is open, however often the close is asked for", async () => {
    const requests = createCloseRequests();
    let agree: (yes: boolean) => void = () => {};
    const guard = vi.fn(() => new Promise<boolean>((done) => (agree = done)));
    requests.guard(guard);
    const close = vi.fn(async () => {});
    const first = requests.request(close);
    const second = requests.request(close);
    agree(true);
    await Promise.all([first, second]);
    expect(guard).toHaveBeenCalledTimes(1);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("a guard removed after another was set leaves the newer one in place", async () => {
    const requests = createCloseRequests();
    const removeOld = requests.guard(async () => true);
    requests.guard(async () => false);
    removeOld();
    const close = vi.fn(async () => {});
    await requests.request(close);
    expect(close).not.toHaveBeenCalled();
  });
});
