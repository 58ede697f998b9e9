// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { TooltipProvider } from "@/ui";
import { shownCode } from "../testing";
import { CodeViewer, type CodeViewerProps } from "./CodeViewer";
import { stubLayoutForCodeMirror } from "@/features/code-editor/testing";

stubLayoutForCodeMirror();

let copied: string[];
beforeEach(() => {
  copied = [];
  Object.defineProperty(navigator, "clipboard", {
    configurable: true,
    value: { writeText: async (text: string) => void copied.push(text) },
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const show = (props: CodeViewerProps) => render(<CodeViewer {...props} />, { wrapper: TooltipProvider });
const colouredSpans = () => document.querySelectorAll("[data-code-block] span");
// The gutter keeps a hidden cell to size itself; the numbered cells are the rest.
const gutters = () => [...document.querySelectorAll(".cm-lineNumbers .cm-gutterElement:not([style*='hidden'])")].map((cell) => cell.textContent).join("\n");
const wrapped = () => String(document.querySelector("[data-code-block]")!.classList.contains("cm-lineWrapping"));
const wrapSwitch = () => screen.getByRole("button", { name: "Toggle Word Wrap" });

describe("the code view", () => {
  it("heads the text with its language in capitals and its length in KB", () => {
    show({ code: "x".repeat(2048), language: "json" });
    expect(screen.getByText("JSON")).toBeTruthy();
    expect(screen.getByText("2.00 KB")).toBeTruthy();
  });

  it.each([
    ["a\nb\n\nd", "1\n2\n3\n4"],
    ["", "1"],
    ["ends with a line feed\n", "1\n2"],
    // Only line feeds end lines; a carriage return stays in its line.
    ["a\r\nb\rc", "1\n2"],
  ])("numbers the lines of %j in a gutter beside the text, which it holds unchanged", (text, numbers) => {
    show({ code: text });
    expect(gutters()).toBe(numbers);
    expect(shownCode()).toBe(text);
  });

  it("starts wrapped as asked and the switch flips it", () => {
    show({ code: "text", wrap: true });
    expect([wrapSwitch().getAttribute("aria-pressed"), wrapped()]).toEqual(["true", "true"]);
    fireEvent.click(wrapSwitch());
    expect([wrapSwitch().getAttribute("aria-pressed"), wrapped()]).toEqual(["false", "false"]);
  });

  it("colours a small body and says nothing about limits", () => {
    show({ code: '{"a": true}', language: "json" });
    expect(colouredSpans()).toHaveLength(2);
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("stops colouring a body over 300,000 characters and says so", () => {
    const text = '{"a": 1}\n'.repeat(40_000);
    show({ code: text, language: "json" });
    expect(colouredSpans()).toHaveLength(0);
    expect(shownCode()).toBe(text);
    expect(screen.getByRole("note").textContent).toBe("Large response (0.3 MB). Syntax highlighting is off.");
  });

  it("shows 3,000,000 characters of a 4 MB body with both notices, and copies all of it", async () => {
    vi.useFakeTimers();
    const text = "0123456789abcdef".repeat((4 * 1024 * 1024) / 16);
    show({ code: text, language: "json" });
    expect(shownCode().length).toBe(3_000_000);
    expect(screen.getByRole("note").textContent).toBe(
      "Large response (4.0 MB). Syntax highlighting is off. Showing the first 3 MB — use Copy or Download for the full body.",
    );
    expect(screen.getByText("4096.00 KB")).toBeTruthy();

    const copy = screen.getByRole("button", { name: "Copy to Clipboard" });
    await act(async () => fireEvent.click(copy));
    expect(copied).toHaveLength(1);
    expect(copied[0] === text).toBe(true);
    expect(copy.querySelector("[data-copied]")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1999));
    expect(copy.querySelector("[data-copied]")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(copy.querySelector("[data-copied]")).toBeNull();
  });

  it("shows a text held only in part by its start and whole length, and copies it whole once written", async () => {
    const whole = '[\n  "' + "x".repeat(5_000_000) + '"\n]';
    let written = 0;
    const head = { head: whole.slice(0, 3_000_000), length: whole.length, whole: async () => (written++, whole) };
    show({ code: head, language: "json" });
    expect(shownCode().length).toBe(3_000_000);
    expect(screen.getByRole("note").textContent).toBe(
      "Large response (4.8 MB). Syntax highlighting is off. Showing the first 3 MB — use Copy or Download for the full body.",
    );
    expect(screen.getByText(`${(whole.length / 1024).toFixed(2)} KB`)).toBeTruthy();
    expect(written).toBe(0);
    const copy = screen.getByRole("button", { name: "Copy to Clipboard" });
    await act(async () => fireEvent.click(copy));
    await vi.waitFor(() => expect(copy.querySelector("[data-copied]")).not.toBeNull());
    expect(written).toBe(1);
    expect(copied).toHaveLength(1);
    expect(copied[0] === whole).toBe(true);
  });

  it("shows the tick only once the clipboard took the text", async () => {
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: () => Promise.reject(new Error("denied")) } });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    show({ code: "text" });
    const copy = screen.getByRole("button", { name: "Copy to Clipboard" });
    await act(async () => fireEvent.click(copy));
    expect(copy.querySelector("[data-copied]")).toBeNull();
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });

  it.each([
    ["html", '<img src=x onerror="alert(1)"><script>alert(2)</script>'],
    ["xml", "<svg><script>alert(1)</script></svg>"],
    ["json", '{"<img src=x onerror=alert(1)>": "<b>bold</b>"}'],
    ["text", "<iframe src=javascript:alert(1)></iframe>"],
  ] as const)("draws hostile %s as text", (language, text) => {
    show({ code: text, language });
    expect(shownCode()).toBe(text);
    expect(document.querySelectorAll("[data-code-block] *:not(.cm-line, span, br)")).toHaveLength(0);
  });
});
