// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import type { HttpRequest } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { request } from "../model/testRequests";
import { CodeSnippetDialog } from "./CodeSnippetDialog";

// jsdom lacks these, and the form picker's pop-up list calls them.
beforeAll(() => {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});

let copied: string[];
/** Called again after userEvent.setup(), which puts a clipboard stand-in of its own in place. */
function recordClipboard() {
  copied = [];
  Object.defineProperty(navigator, "clipboard", {
    configurable: true,
    value: { writeText: async (text: string) => void copied.push(text) },
  });
}
beforeEach(recordClipboard);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** The dialog as the request bar holds it: mounted throughout, opened by a button, fed the edited request. */
function Host({ initial }: { initial: HttpRequest }) {
  const [req, setReq] = useState(initial);
  const [open, setOpen] = useState(false);
  return (
    <TooltipProvider>
      <button onClick={() => setOpen(true)}>Code</button>
      <button onClick={() => setReq({ ...req, method: "DELETE" })}>Make it DELETE</button>
      <CodeSnippetDialog request={req} open={open} onClose={() => setOpen(false)} />
    </TooltipProvider>
  );
}

const snippet = () => screen.getByLabelText("Code snippet").textContent;
const start = (initial = request()) => {
  render(<Host initial={initial} />);
  fireEvent.click(screen.getByRole("button", { name: "Code" }));
};

describe("the code snippet dialog", () => {
  it("opens on cURL, shows the chosen form's code, and keeps the choice after Done", async () => {
    const user = userEvent.setup();
    start();
    expect(screen.getByRole("dialog", { name: "Generate Code Snippet" })).toBeTruthy();
    expect(snippet()).toBe("curl -X GET 'http://127.0.0.1:8080/todos' \\\n  -L");

    await user.click(screen.getByRole("combobox", { name: "Language" }));
    await user.click(await screen.findByRole("option", { name: "Python (Requests)" }));
    expect(snippet()).toContain('response = requests.request("GET", url)');

    await user.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Code" }));
    expect(snippet()).toContain("import requests");
  });

  it("shows the notice for a form without a generator, and copying copies that line", async () => {
    const user = userEvent.setup();
    start();
    await user.click(screen.getByRole("combobox", { name: "Language" }));
    await user.click(await screen.findByRole("option", { name: "Go (Native)" }));
    expect(snippet()).toBe("// Generator for go-native not implemented yet.");
    recordClipboard();
    await user.click(screen.getByRole("button", { name: "Copy Code" }));
    expect(copied).toEqual(["// Generator for go-native not implemented yet."]);
  });

  it("Copy Code copies the snippet and says Copied! for two seconds", async () => {
    vi.useFakeTimers();
    start();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy Code" })));
    expect(copied).toEqual([snippet()]);
    expect(screen.getByRole("button", { name: "Copied!" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1999));
    expect(screen.queryByRole("button", { name: "Copied!" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole("button", { name: "Copy Code" })).toBeTruthy();
  });

  it("a refused clipboard does not claim the copy", async () => {
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: () => Promise.reject(new Error("denied")) } });
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    start();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy Code" })));
    expect(screen.getByRole("button", { name: "Copy Code" })).toBeTruthy();
    quiet.mockRestore();
  });

  it("writes the snippet again when the request changes while open", () => {
    start();
    // The dialog is modal; the editor's edits reach it through its props.
    fireEvent.click(screen.getByRole("button", { name: "Make it DELETE", hidden: true }));
    expect(snippet()).toBe("curl -X DELETE 'http://127.0.0.1:8080/todos' \\\n  -L");
  });
});
