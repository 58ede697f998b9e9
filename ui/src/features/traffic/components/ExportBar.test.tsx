// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ExportBar } from "./ExportBar";

afterEach(cleanup);

const bar = (props: Partial<Parameters<typeof ExportBar>[0]> = {}) => {
  const onExport = vi.fn();
  render(<ExportBar count={2} busy={false} error={null} onExport={onExport} onClear={() => {}} {...props} />);
  return onExport;
};

describe("ExportBar", () => {
  it.each([
    ["HAR", "har"],
    ["JSON", "json"],
    ["cURL", "curl"],
  ])("exports as %s when its button is pressed", async (label, format) => {
    const onExport = bar();
    const button = screen.getByRole<HTMLButtonElement>("button", { name: label });
    expect(button.disabled).toBe(false);
    await userEvent.click(button);
    expect(onExport).toHaveBeenCalledExactlyOnceWith(format);
  });

  it("disables every format while an export runs", async () => {
    const onExport = bar({ busy: true });
    for (const label of ["HAR", "JSON", "cURL"]) expect(screen.getByRole<HTMLButtonElement>("button", { name: label }).disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "HAR" }));
    expect(onExport).not.toHaveBeenCalled();
  });

  it("shows a spinner only while an export runs", () => {
    bar({ busy: true });
    expect(screen.getByRole("status", { name: "Exporting" }).querySelector("[aria-hidden]")).toBeTruthy();
    cleanup();
    bar();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("shows the last export's error", () => {
    bar({ error: "No completed sessions to export" });
    expect(screen.getByRole("alert").textContent).toBe("No completed sessions to export");
    expect(screen.getByText("2 selected")).toBeTruthy();
  });
});
