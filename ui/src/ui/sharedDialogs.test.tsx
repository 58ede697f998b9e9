// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AlertDialog, ConfirmDialog } from "./ConfirmDialog";
import { NamePrompt } from "./NamePrompt";

afterEach(cleanup);

describe("the confirmation dialog", () => {
  it.each([
    ["the confirm button runs the action and closes", "Close without Saving", 1],
    ["Cancel only closes", "Cancel", 0],
    ["the close mark only closes", "Close", 0],
  ])("%s", async (_, button, runs) => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    render(<ConfirmDialog open title="Unsaved Changes" message="Sure?" confirmText="Close without Saving" onConfirm={onConfirm} onClose={onClose} />);
    await userEvent.click(screen.getByRole("button", { name: button }));
    expect(onConfirm).toHaveBeenCalledTimes(runs);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("defaults to 'Confirm', and an alert has only 'OK'", () => {
    render(<ConfirmDialog open title="Delete" message="Sure?" onConfirm={() => {}} onClose={() => {}} />);
    expect(screen.getByRole("button", { name: "Confirm" })).toBeTruthy();
    cleanup();
    render(<AlertDialog open title="Update Failed" message="Could not install the update." onClose={() => {}} />);
    expect(screen.getByText("Could not install the update.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(screen.getByRole("button", { name: "OK" })).toBeTruthy();
  });
});

describe("the name prompt", () => {
  it("opens with the default selected, refuses a blank name and hands back the trimmed one", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    const onClose = vi.fn();
    render(<NamePrompt open title="Save Request" defaultValue="New Request" placeholder="Enter request name" onSubmit={onSubmit} onClose={onClose} />);
    const field = screen.getByLabelText("Name") as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(field.value.slice(field.selectionStart!, field.selectionEnd!)).toBe("New Request");
    expect(field.placeholder).toBe("Enter request name");

    await user.clear(field);
    await user.type(field, "   ");
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    await user.keyboard("{Enter}");
    expect(onSubmit).not.toHaveBeenCalled();

    await user.type(field, " Users  {Enter}");
    expect(onSubmit).toHaveBeenCalledWith("Users");
    expect(onClose).toHaveBeenCalled();
  });
});
