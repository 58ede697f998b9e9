// @vitest-environment jsdom
import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it } from "vitest";
import { useDialogs } from "./useDialogs";

afterEach(cleanup);

it("answers each question in turn: an alert asked while a prompt is open waits for it", async () => {
  const user = userEvent.setup();
  const hook = renderHook(() => useDialogs());
  const view = render(<>{hook.result.current.element}</>);
  const rerender = () => view.rerender(<>{hook.result.current.element}</>);

  let named: Promise<string | null> = Promise.resolve(null);
  let told: Promise<void> = Promise.resolve();
  act(() => {
    named = hook.result.current.prompt({ title: "Save Request", defaultValue: "Users" });
    told = hook.result.current.alert("Update Failed", "Could not install the update.");
  });
  rerender();
  expect(screen.getByRole("dialog", { name: "Save Request" })).toBeTruthy();
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(await named).toBe("Users");
  rerender();
  expect(screen.getByRole("dialog", { name: "Update Failed" })).toBeTruthy();
  await user.click(screen.getByRole("button", { name: "OK" }));
  await told;
  rerender();
  expect(screen.queryByRole("dialog")).toBeNull();

  let asked: Promise<boolean> = Promise.resolve(true);
  act(() => void (asked = hook.result.current.confirm({ title: "Unsaved Changes", message: "Sure?" })));
  rerender();
  await user.click(screen.getByRole("button", { name: "Cancel" }));
  expect(await asked).toBe(false);
});
