// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { stubLayoutForCodeMirror } from "../testing";
import { validateJson } from "../model/jsonText";
import { JsonBodyEditor } from "./JsonBodyEditor";

stubLayoutForCodeMirror();

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Panel({ initial, onChange }: { initial: string; onChange?: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <JsonBodyEditor
      value={value}
      onChange={(next) => {
        onChange?.(next);
        setValue(next);
      }}
    />
  );
}

const lines = () => Array.from(document.querySelectorAll(".cm-line"), (line) => line.textContent);
/** The status bar as "validity | cursor". */
const status = () => Array.from(screen.getByRole("status").children, (part) => part.textContent).join(" | ");

/** The parser's message for text that does not parse (the model's tests check it is the parser's). */
function messageOf(text: string): string {
  const validity = validateJson(text);
  if (validity.valid) throw new Error(`${text} parses`);
  return validity.message;
}

describe("JsonBodyEditor", () => {
  it.each([
    ["Beautify", "", ["{}"]],
    ["Beautify", '{"a":[1]}', ["{", '  "a": [', "    1", "  ]", "}"]],
    ["Minify", '{\n  "a": [ 1 ]\n}', ['{"a":[1]}']],
  ])("%s rewrites %j", (button, initial, expected) => {
    render(<Panel initial={initial} />);
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(lines()).toEqual(expected);
    expect(status()).toBe("Valid JSON | Ln 1, Col 1");
  });

  it.each(["Beautify", "Minify"])("%s leaves text that does not parse alone", (button) => {
    const onChange = vi.fn();
    render(<Panel initial={'{"id": {{id}}}'} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(onChange).not.toHaveBeenCalled();
    expect(lines()).toEqual(['{"id": {{id}}}']);
  });

  it.each([
    ["empty text", "", "Valid JSON"],
    ["blank text", "  \n ", "Valid JSON"],
    ["a reference inside a string", '{"a": "{{x}}"}', "Valid JSON"],
    ["a bare reference", '{"a": {{x}}}', messageOf('{"a": {{x}}}')],
  ])("the status bar for %s says %j", (_case, initial, expected) => {
    render(<Panel initial={initial} />);
    expect(status()).toBe(`${expected} | Ln 1, Col 1`);
  });

  it("checks the text again on every change", () => {
    const { rerender } = render(<JsonBodyEditor value="[1]" onChange={() => {}} />);
    expect(status()).toBe("Valid JSON | Ln 1, Col 1");
    rerender(<JsonBodyEditor value="[1," onChange={() => {}} />);
    expect(status()).toBe(`${messageOf("[1,")} | Ln 1, Col 1`);
    expect(screen.getByRole("status").className).toMatch(/invalid/);
  });

  it("Copy puts the text on the clipboard and shows the check mark for 2 seconds", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    render(<Panel initial='{"a":1}' />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(writeText).toHaveBeenCalledWith('{"a":1}');
    expect(screen.getByLabelText("Copied")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1999));
    expect(screen.queryByLabelText("Copied")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByLabelText("Copied")).toBeNull();
  });

  it("shows no check mark when the clipboard refuses", async () => {
    Object.defineProperty(navigator, "clipboard", { value: { writeText: vi.fn().mockRejectedValue(new Error("denied")) }, configurable: true });
    render(<Panel initial="{}" />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.queryByLabelText("Copied")).toBeNull();
  });
});
