// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useTraffic } from "./TrafficProvider";

describe("useTraffic", () => {
  it("names the provider it needs", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useTraffic())).toThrow("useTraffic must be used within a TrafficProvider");
    quiet.mockRestore();
  });
});
