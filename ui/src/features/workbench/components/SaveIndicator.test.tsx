// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TooltipProvider } from "@/ui";
import { SaveIndicator } from "./SaveIndicator";

afterEach(cleanup);

describe("the save indicator", () => {
  it.each([
    [true, "idle", "Saved locally"],
    [true, "saving", "Saved locally"],
    [true, "error", "Could not save: your changes are kept here"],
    [false, "idle", "Synced"],
    [false, "saving", "Saving…"],
    [false, "saved", "Saved"],
    [false, "error", "Could not save: your changes are kept here"],
  ] as const)("guest %s in state %s reads %j", (guest, state, label) => {
    render(
      <TooltipProvider>
        <SaveIndicator guest={guest} state={state} />
      </TooltipProvider>,
    );
    expect(screen.getByRole("status").getAttribute("aria-label")).toBe(label);
  });
});
