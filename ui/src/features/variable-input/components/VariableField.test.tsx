// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render as rtlRender, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactElement } from "react";
import { TooltipProvider } from "@/ui";
import type { VariableScopeMap } from "@/features/variables";
import { VariableField, type VariableFieldProps } from "./VariableField";

afterEach(cleanup);

const render = (ui: ReactElement) => rtlRender(ui, { wrapper: TooltipProvider });

const variables: VariableScopeMap = {
  baseUrl: { value: "https://api.example.test/v1/with/a/rather/long/path", folderId: "global", id: "g1", source: "global", secret: false },
  userId: { value: "42", folderId: "env-1", id: "e1", source: "environment", secret: false },
  apiToken: { value: "tok-very-secret", folderId: "env-1", id: "e2", source: "environment", secret: true },
  "page.size": { value: "", folderId: "folder-9", id: "f1", source: "folder", secret: false },
};

function Field({ initial = "", ...props }: Partial<VariableFieldProps> & { initial?: string }) {
  const [value, setValue] = useState(initial);
  return <VariableField placeholder="Value" availableVariables={variables} value={value} onChange={setValue} {...props} />;
}

function setup(props: Partial<VariableFieldProps> & { initial?: string } = {}) {
  const user = userEvent.setup();
  render(<Field {...props} />);
  const input = screen.getByPlaceholderText("Value") as HTMLInputElement;
  return { user, input };
}

const optionNames = () =>
  screen.queryByRole("listbox") ? within(screen.getByRole("listbox")).getAllByRole("option").map((o) => o.textContent) : null;
const highlighted = (input: HTMLInputElement) => document.getElementById(input.getAttribute("aria-activedescendant") ?? "");

describe("VariableField list", () => {
  it("lists every variable in map order with its source and value when '{{' is typed", async () => {
    const { user, input } = setup();
    await user.type(input, "{{{{");
    const options = within(screen.getByRole("listbox")).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      "baseUrlGlobalhttps://api.example.test/v1/wi...",
      "userIdEnvironment42",
      "apiTokenEnvironment••••••••",
      "page.sizeFolderempty string",
    ]);
    expect(screen.getByText("Variables")).toBeTruthy();
    expect(screen.getByText("empty string").tagName).toBe("EM");
    expect(input.getAttribute("aria-expanded")).toBe("true");
    expect(highlighted(input)).toBe(options[0]);
  });

  it.each([
    ["{{{{ID", ["userId"]],
    ["{{{{url", ["baseUrl"]],
    ["{{{{PAGE", ["page.size"]],
    ["{{{{e", ["baseUrl", "userId", "apiToken", "page.size"]],
  ])("typing %j narrows to %j, ignoring case", async (typed, names) => {
    const { user, input } = setup();
    await user.type(input, typed);
    expect(optionNames()!.map((text) => names.find((name) => text!.startsWith(name)))).toEqual(names);
  });

  it.each([
    ["a dot after the braces", "{{{{."],
    ["a blank after the name", "{{{{user "],
    ["a closed reference", "{{{{userId}}"],
    ["a name nothing contains and no create callback", "{{{{zzz"],
  ])("closes on %s", async (_, typed) => {
    const { user, input } = setup();
    await user.type(input, typed);
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(input.getAttribute("aria-expanded")).toBe("false");
  });

  it("never opens without a variable map, and is then a plain text box", async () => {
    const { user, input } = setup({ availableVariables: undefined, onVariableCreate: vi.fn() });
    await user.type(input, "{{{{us");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("textbox")).toBe(input);
  });
});

describe("VariableField keys", () => {
  it("Enter chooses the highlighted name, puts the caret after it and keeps the key from the page", async () => {
    const onKeyDown = vi.fn();
    const { user, input } = setup({ initial: "https://x/", onKeyDown });
    await user.click(input);
    await user.keyboard("{End}{{{{{ArrowDown}{Enter}");
    expect(input.value).toBe("https://x/{{userId}}");
    expect(input.selectionStart).toBe(input.value.length);
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onKeyDown.mock.calls.map(([event]) => event.key)).not.toContain("Enter");
    await user.keyboard("{Enter}");
    expect(onKeyDown.mock.calls.at(-1)![0].key).toBe("Enter");
  });

  it("Tab chooses without moving the focus", async () => {
    render(
      <>
        <Field />
        <button>next</button>
      </>,
    );
    const user = userEvent.setup();
    const input = screen.getByPlaceholderText("Value") as HTMLInputElement;
    await user.type(input, "{{{{api");
    await user.keyboard("{Tab}");
    expect(input.value).toBe("{{apiToken}}");
    expect(document.activeElement).toBe(input);
  });

  it("moves the highlight, stopping at the first row and at the create row", async () => {
    const { user, input } = setup({ onVariableCreate: vi.fn() });
    await user.type(input, "{{{{user");
    const texts = () => highlighted(input)?.textContent;
    expect(texts()).toMatch(/^userId/);
    await user.keyboard("{ArrowUp}");
    expect(texts()).toMatch(/^userId/);
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(texts()).toBe("Create global variable 'user'");
  });

  it("Escape closes the list and goes no further", async () => {
    const outer = vi.fn();
    const user = userEvent.setup();
    render(
      <div onKeyDown={(event) => outer(event.key)}>
        <Field />
      </div>,
    );
    const input = screen.getByPlaceholderText("Value");
    await user.type(input, "{{{{");
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(outer).not.toHaveBeenCalledWith("Escape");
  });

  it("a command chord taken by the page before the field sees it (⌘↵ sends) still closes the list", async () => {
    // As the workbench does: its shortcuts are heard on the window first and go no further.
    const sent = vi.fn();
    const takeChord = (event: KeyboardEvent) => {
      if (!event.ctrlKey || event.key !== "Enter") return;
      event.preventDefault();
      event.stopPropagation();
      sent();
    };
    window.addEventListener("keydown", takeChord, true);
    try {
      const { user, input } = setup();
      await user.type(input, "{{{{us");
      expect(screen.getByRole("listbox")).toBeTruthy();
      await user.keyboard("{Control>}{Enter}{/Control}");
      expect(sent).toHaveBeenCalledTimes(1);
      expect(screen.queryByRole("listbox")).toBeNull();
      expect(input.value).toBe("{{us");
    } finally {
      window.removeEventListener("keydown", takeChord, true);
    }
  });

  it.each([
    ["before the name's rest", "{{usxyz}}/tail", 4, "{{userId}}/tail"],
    ["at the end of an open name", "a {{us", 6, "a {{userId}}"],
    ["right after the braces of a reference", "{{old}} x", 2, "{{userId}} x"],
  ])("choosing with the caret %s leaves one well-formed reference", async (_, initial, caret, expected) => {
    const { user, input } = setup({ initial });
    await user.click(input);
    input.setSelectionRange(caret, caret);
    await user.keyboard("{ArrowRight}{ArrowLeft}");
    await user.click(screen.getByRole("option", { name: /^userId/ }));
    expect(input.value).toBe(expected);
    expect(input.selectionStart).toBe(expected.indexOf("}}") + 2);
  });

  it("looks again after a click moves the caret", async () => {
    const { user, input } = setup({ initial: "{{user}} and more" });
    await user.pointer({ target: input, offset: 6, keys: "[MouseLeft]" });
    expect(optionNames()).toHaveLength(1);
    await user.pointer({ target: input, offset: 12, keys: "[MouseLeft]" });
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("a mouse press outside closes the list; one inside keeps it and the focus", async () => {
    const user = userEvent.setup();
    render(
      <>
        <Field />
        <p>elsewhere</p>
      </>,
    );
    const input = screen.getByPlaceholderText("Value");
    await user.type(input, "{{{{");
    await user.hover(screen.getByRole("option", { name: /^userId/ }));
    fireEvent.mouseDown(screen.getByText("Variables"));
    expect(screen.getByRole("listbox")).toBeTruthy();
    expect(document.activeElement).toBe(input);
    await user.click(screen.getByText("elsewhere"));
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("passes its other attributes to the input", async () => {
    const onPaste = vi.fn();
    const { user, input } = setup({ onPaste, style: { width: 123 }, "aria-label": "Request URL", name: "url" });
    await user.click(input);
    await user.paste("x");
    expect(onPaste).toHaveBeenCalled();
    expect(input.style.width).toBe("123px");
    expect(input.name).toBe("url");
    expect(screen.getByRole("combobox", { name: "Request URL" })).toBe(input);
  });
});

describe("VariableField create row", () => {
  it("creates the typed name as a global with the collection id, then inserts it", async () => {
    const onVariableCreate = vi.fn();
    const { user, input } = setup({ onVariableCreate, activeCollectionId: "col-7" });
    await user.type(input, "{{{{newThing");
    await user.keyboard("{Enter}");
    expect(onVariableCreate).toHaveBeenCalledWith("col-7", "newThing");
    expect(input.value).toBe("{{newThing}}");
  });

  it("gives an empty collection id when none is active", async () => {
    const onVariableCreate = vi.fn();
    const { user, input } = setup({ onVariableCreate });
    await user.type(input, "{{{{fresh");
    await user.click(screen.getByRole("option", { name: "Create global variable 'fresh'" }));
    expect(onVariableCreate).toHaveBeenCalledWith("", "fresh");
  });

  it.each([
    ["braces alone", "{{{{", 4],
    ["a name in another letter case", "{{{{USERID", 1],
  ])("is not offered for %s", async (_, typed, count) => {
    const { user, input } = setup({ onVariableCreate: vi.fn() });
    await user.type(input, typed);
    expect(optionNames()).toHaveLength(count);
    expect(screen.queryByText(/Create global variable/)).toBeNull();
  });
});

describe("VariableField in-place edit", () => {
  async function openEditor(onVariableChange = vi.fn()) {
    const { user, input } = setup({ onVariableChange });
    await user.type(input, "{{{{");
    await user.hover(screen.getByRole("option", { name: /^userId/ }));
    await user.click(screen.getByRole("button", { name: "Edit value" }));
    const editor = screen.getByRole("textbox", { name: "Value of userId" }) as HTMLInputElement;
    return { user, input, editor, onVariableChange };
  }

  it("Enter saves through onVariableChange with the owning scope and row, and the focus returns", async () => {
    const { user, input, editor, onVariableChange } = await openEditor();
    expect(editor.value).toBe("42");
    expect(document.activeElement).toBe(editor);
    await user.clear(editor);
    await user.type(editor, "43{Enter}");
    expect(onVariableChange).toHaveBeenCalledWith("env-1", "e1", "43");
    expect(document.activeElement).toBe(input);
    expect(input.value).toBe("{{");
  });

  it.each([
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the cancel button", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Cancel" }))],
  ])("%s drops the edit", async (_, cancel) => {
    const { user, input, editor, onVariableChange } = await openEditor();
    await user.type(editor, "999");
    await cancel(user);
    expect(onVariableChange).not.toHaveBeenCalled();
    expect(screen.queryByRole("textbox", { name: "Value of userId" })).toBeNull();
    expect(document.activeElement).toBe(input);
    expect(screen.getByRole("listbox")).toBeTruthy();
  });

  it("the confirm button saves", async () => {
    const { user, editor, onVariableChange } = await openEditor();
    await user.type(editor, "0");
    await user.click(screen.getByRole("button", { name: "Save value" }));
    expect(onVariableChange).toHaveBeenCalledWith("env-1", "e1", "420");
  });

  it("inserts nothing while the edit is under way, and a text change abandons it", async () => {
    const { user, input } = await openEditor();
    await user.click(screen.getByRole("option", { name: /^baseUrl/ }));
    expect(input.value).toBe("{{");
    act(() => input.focus());
    await user.keyboard("I");
    expect(screen.queryByRole("textbox", { name: "Value of userId" })).toBeNull();
  });

  it("offers no edit for a secret, nor without the callback", async () => {
    const { user, input } = setup({ onVariableChange: vi.fn() });
    await user.type(input, "{{{{");
    await user.hover(screen.getByRole("option", { name: /^apiToken/ }));
    expect(screen.queryByRole("button", { name: "Edit value" })).toBeNull();
    cleanup();
    const plain = setup();
    await plain.user.type(plain.input, "{{{{");
    await plain.user.hover(screen.getByRole("option", { name: /^userId/ }));
    expect(screen.queryByRole("button", { name: "Edit value" })).toBeNull();
  });
});

describe("VariableField secrets", () => {
  it("masks a secret value until revealed, and masks it again when the list reopens", async () => {
    const { user, input } = setup();
    await user.type(input, "{{{{api");
    expect(document.body.textContent).not.toContain("tok-very-secret");
    await user.click(screen.getByRole("button", { name: "Reveal value" }));
    expect(screen.getByRole("option", { name: /^apiToken/ }).textContent).toContain("tok-very-secret");
    expect(input.value).toBe("{{api");
    await user.click(screen.getByRole("button", { name: "Hide value" }));
    expect(document.body.textContent).not.toContain("tok-very-secret");
    await user.click(screen.getByRole("button", { name: "Reveal value" }));
    await user.keyboard("{Escape}");
    await user.keyboard("{ArrowLeft}");
    expect(screen.getByRole("option", { name: /^apiToken/ }).textContent).toContain("••••••••");
  });
});
