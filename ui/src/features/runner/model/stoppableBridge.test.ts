import { describe, expect, it, vi } from "vitest";
import type { BridgeCalls } from "@/lib/wire";
import { CANCELLED_TEXT, stoppableBridge } from "./stoppableBridge";

/** A bridge whose sends wait until the test answers them; cancels are recorded. */
function waitingBridge() {
  const answers = new Map<string, (value: unknown) => void>();
  const calls: string[] = [];
  const inner: BridgeCalls = {
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
      const id = (args.request as { id: string } | undefined)?.id ?? String(args.requestId);
      calls.push(`${cmd} ${id}`);
      if (cmd !== "execute_http_request") return null;
      return new Promise((resolve) => answers.set(id, resolve));
    }) as BridgeCalls["invoke"],
    listen: vi.fn(),
  };
  return { inner, calls, answer: (id: string) => answers.get(id)?.({ status: 0 }) };
}

const send = (bridge: BridgeCalls, id: string) => bridge.invoke("execute_http_request", { request: { id } });

describe("a run's stoppable bridge", () => {
  it("stopping cancels the request under way by its id", async () => {
    const { inner, calls, answer } = waitingBridge();
    const road = stoppableBridge(inner);
    const sending = send(road.bridge, "r1");
    road.stop();
    expect(calls).toEqual(["execute_http_request r1", "cancel_http_request r1"]);
    answer("r1");
    await sending;
  });

  it("after a stop no request goes out, and nothing is cancelled when none ran", async () => {
    const { inner, calls } = waitingBridge();
    const road = stoppableBridge(inner);
    road.stop();
    await expect(send(road.bridge, "r2")).rejects.toThrow(CANCELLED_TEXT);
    expect(calls).toEqual([]);
  });

  it("a finished request is not cancelled, and other calls pass through untouched", async () => {
    const { inner, calls, answer } = waitingBridge();
    const road = stoppableBridge(inner);
    const sending = send(road.bridge, "r3");
    answer("r3");
    await sending;
    await road.bridge.invoke("other_command", { requestId: "x" });
    road.stop();
    expect(calls).toEqual(["execute_http_request r3", "other_command x"]);
  });
});
