import { describe, expect, it, vi } from "vitest";
import { fakeUpdateShell, offer } from "../testing";
import { runAutomaticInstall } from "./automaticInstall";
import { UPDATE_BUSY_TEXT } from "./updater";

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("installing", () => {
  it("flushes what registered itself after installing and before restarting", async () => {
    const fake = fakeUpdateShell();
    fake.updater.onBeforeRestart(async () => {
      await settle();
      fake.log.push("flushed");
    });
    const done = fake.updater.installAndRestart(offer());
    fake.finishInstall();
    await done;
    expect(fake.log).toEqual(["install", "flushed", "restart"]);
  });

  it("refuses a second installation while one runs, and allows one after a failure", async () => {
    const fake = fakeUpdateShell();
    const first = fake.updater.installAndRestart(offer());
    expect(fake.updater.isInstalling()).toBe(true);
    await expect(fake.updater.installAndRestart(offer())).rejects.toThrow(UPDATE_BUSY_TEXT);
    expect(fake.shell.downloadAndInstall).toHaveBeenCalledTimes(1);
    fake.finishInstall("signature mismatch");
    await expect(first).rejects.toBe("signature mismatch");
    expect(fake.updater.isInstalling()).toBe(false);
    expect(fake.shell.restart).not.toHaveBeenCalled();
    const second = fake.updater.installAndRestart(offer());
    fake.finishInstall();
    await second;
    expect(fake.shell.restart).toHaveBeenCalledTimes(1);
  });

  it("a flush that never ends does not hold the restart for ever", async () => {
    vi.useFakeTimers();
    try {
      const fake = fakeUpdateShell();
      fake.updater.onBeforeRestart(() => new Promise(() => {}));
      const done = fake.updater.installAndRestart(offer());
      fake.finishInstall();
      await vi.advanceTimersByTimeAsync(10_000);
      await done;
      expect(fake.shell.restart).toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the silent installation when the workbench opens", () => {
  it.each([
    ["updates are off (a Store package)", false, null, 0],
    ["the question fails (counts as on) and there is no offer", "fail", null, 0],
    ["the check fails", true, "fail", 0],
  ] as const)("installs nothing when %s", async (_, enabled, found, installs) => {
    const fake = fakeUpdateShell();
    fake.shell.enabled = enabled;
    fake.shell.found = found;
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await runAutomaticInstall(fake.updater)).toBe("none");
    expect(fake.shell.downloadAndInstall).toHaveBeenCalledTimes(installs);
    if (enabled === "fail") expect(fake.shell.check).toHaveBeenCalled();
  });

  it("installs an offer at once and restarts; a failed install is reported", async () => {
    const fake = fakeUpdateShell();
    fake.shell.found = offer();
    const ok = runAutomaticInstall(fake.updater);
    await settle();
    fake.finishInstall();
    expect(await ok).toBe("none");
    expect(fake.shell.restart).toHaveBeenCalled();

    vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = runAutomaticInstall(fake.updater);
    await settle();
    fake.finishInstall(new Error("broken package"));
    expect(await failing).toBe("failed");
  });
});
