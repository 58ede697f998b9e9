// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { cleanup, render as rtlRender, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactElement } from "react";
import { TooltipProvider } from "@/ui";
import type { VariableScopeMap } from "@/features/variables";
import { RowRenderProbe } from "../testing";
import type { KeyValueRow } from "../model/rowEdits";
import { KeyValueTable, type KeyValueTableProps } from "./KeyValueTable";

afterEach(cleanup);

// jsdom lacks these, and the type selector's pop-up list calls them.
beforeAll(() => {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});

const render = (ui: ReactElement) => rtlRender(ui, { wrapper: TooltipProvider });

const headers: KeyValueRow[] = [
  { id: "h1", key: "Accept", value: "application/json", enabled: true, type: "text" },
  { id: "h2", key: "X-Trace", value: "{{traceId}}", enabled: false, type: "text" },
];

/** The table with its items kept in state, as a screen keeps them; every list handed out is kept. */
function setup(props: Partial<KeyValueTableProps> = {}) {
  const lists: KeyValueRow[][] = [];
  function Table() {
    const [items, setItems] = useState(props.items ?? headers);
    return (
      <KeyValueTable
        title="HTTP Headers"
        {...props}
        items={items}
        onChange={(next) => {
          lists.push(next);
          setItems(next);
        }}
      />
    );
  }
  const user = userEvent.setup();
  const view = render(<Table />);
  const rows = () => within(screen.getByRole("table", { name: props.title ?? "HTTP Headers" })).getAllByRole("row").slice(1);
  return { user, lists, last: () => lists.at(-1)!, rows, view };
}

describe("KeyValueTable edits", () => {
  it("adds an enabled empty text row with a new id from the 'Add new …' line", async () => {
    const { user, last, rows } = setup();
    await user.click(screen.getByRole("button", { name: "Add new header..." }));
    expect(last().slice(0, 2)).toEqual(headers);
    expect(last()[2]).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), key: "", value: "", enabled: true, type: "text" });
    expect(rows()).toHaveLength(3);
  });

  it.each([
    ["Query Parameters", "Add new parameter..."],
    ["Response headers", "Add new header..."],
  ])("titled %j offers %j", (title, label) => {
    setup({ title });
    expect(screen.getByRole("button", { name: label })).toBeTruthy();
  });

  it("deletes the row whose button was pressed", async () => {
    const { user, last, rows } = setup();
    await user.click(within(rows()[0]).getByRole("button", { name: "Delete row" }));
    expect(last()).toEqual([headers[1]]);
  });

  it("toggles only the row pressed, keeping the other row the same object", async () => {
    const { user, last, rows } = setup();
    const box = within(rows()[1]).getByRole("checkbox", { name: "Enabled" });
    expect(box.getAttribute("aria-checked")).toBe("false");
    await user.click(box);
    expect(last()[0]).toBe(headers[0]);
    expect(last()[1]).toEqual({ ...headers[1], enabled: true });
  });

  it("edits key and value through the row's fields", async () => {
    const { user, last, rows } = setup();
    await user.type(within(rows()[0]).getByPlaceholderText("Key"), "-Language");
    await user.type(within(rows()[0]).getByPlaceholderText("Value"), "!");
    expect(last()[0]).toEqual({ ...headers[0], key: "Accept-Language", value: "application/json!" });
    expect(last()[1]).toBe(headers[1]);
  });

  it("shows a disabled row struck through and dimmed, keeping its key and value", () => {
    const { rows } = setup();
    const key = within(rows()[1]).getByPlaceholderText("Key") as HTMLInputElement;
    const value = within(rows()[1]).getByPlaceholderText("Value") as HTMLInputElement;
    expect([key.value, value.value]).toEqual(["X-Trace", "{{traceId}}"]);
    expect(key.className).toMatch(/struck/);
    expect(key.className).toMatch(/dimmed/);
    expect(value.className).toMatch(/dimmed/);
    expect(within(rows()[0]).getByPlaceholderText("Key").className).not.toMatch(/struck|dimmed/);
  });

  it("opens no variable list without a variable map", async () => {
    const { user, rows } = setup({ title: "Folder Variables" });
    await user.type(within(rows()[0]).getByPlaceholderText("Value"), "{{{{");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("hands the variable map and callbacks to its fields", async () => {
    const variables: VariableScopeMap = { traceId: { value: "t-1", folderId: "global", id: "g", source: "global", secret: false } };
    const onVariableCreate = vi.fn();
    const { user, rows } = setup({ availableVariables: variables, onVariableCreate, activeCollectionId: "c1" });
    await user.type(within(rows()[0]).getByPlaceholderText("Key"), "{{{{zz{Enter}");
    expect(onVariableCreate).toHaveBeenCalledWith("c1", "zz");
  });
});

describe("KeyValueTable file rows", () => {
  const form: KeyValueRow[] = [
    { id: "f1", key: "avatar", value: "me.png", enabled: true, type: "file", file: new File(["png"], "me.png") },
    { id: "f2", key: "doc", value: "", enabled: true, type: "file" },
    { id: "f3", key: "off", value: "", enabled: false, type: "file" },
  ];

  it("switching a file row to text empties its value and file", async () => {
    const { user, last, rows } = setup({ title: "Multipart Form Data", allowFiles: true, items: form });
    await user.click(within(rows()[0]).getByRole("combobox", { name: "Row type" }));
    await user.click(await screen.findByRole("option", { name: "Text" }));
    expect(last()[0]).toEqual({ ...form[0], type: "text", value: "", file: null });
    expect(within(rows()[0]).getByPlaceholderText("Value")).toBeTruthy();
  });

  it("shows the picked file's name or 'No file selected', and picking sets file and value", async () => {
    const { user, last, rows } = setup({ title: "Multipart Form Data", allowFiles: true, items: form });
    expect(within(rows()[0]).getByRole("button", { name: "Change" })).toBeTruthy();
    expect(within(rows()[0]).getByText("me.png")).toBeTruthy();
    expect(within(rows()[1]).getByText("No file selected")).toBeTruthy();
    const picked = new File(["%PDF"], "report.pdf");
    await user.upload(within(rows()[1]).getByLabelText("File"), picked);
    expect(last()[1]).toEqual({ ...form[1], file: picked, value: "report.pdf" });
    expect(within(rows()[1]).getByText("report.pdf")).toBeTruthy();
  });

  it("the picker of a disabled row does nothing", () => {
    const { rows } = setup({ title: "Multipart Form Data", allowFiles: true, items: form });
    expect((within(rows()[2]).getByRole("button", { name: "Select" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("offers no type selector unless file rows are allowed", () => {
    setup();
    expect(screen.queryByRole("combobox", { name: "Row type" })).toBeNull();
  });
});

describe("KeyValueTable read-only keys and auto-generated rows", () => {
  it("shows fixed keys as text with a lock, without switch, delete or add line", () => {
    const { rows } = setup({ title: "Path Variables", readOnlyKeys: true, items: [{ id: "p", key: "userId", value: "7", enabled: true }] });
    const row = rows()[0];
    expect(within(row).queryByRole("checkbox")).toBeNull();
    expect(within(row).getByLabelText("Key is fixed")).toBeTruthy();
    expect(within(row).queryByPlaceholderText("Key")).toBeNull();
    expect(within(row).getByText("userId")).toBeTruthy();
    expect((within(row).getByPlaceholderText("Value") as HTMLInputElement).value).toBe("7");
    expect(screen.queryByRole("button", { name: "Delete row" })).toBeNull();
    expect(screen.queryByRole("button", { name: /Add new/ })).toBeNull();
  });

  it("folds the auto-generated headers until asked, then lists them read-only", async () => {
    const readOnlyItems = [
      { id: "auto-User-Agent", key: "User-Agent", value: "Mozilla/5.0", enabled: true, type: "text" },
      { id: "auto-Host", key: "Host", value: "api.test:8080", enabled: true, type: "text" },
    ];
    const { user } = setup({ readOnlyItems });
    const heading = screen.getByRole("button", { name: "Auto-generated headers (2)" });
    expect(heading.getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByText("Mozilla/5.0")).toBeNull();
    await user.click(heading);
    const table = screen.getByRole("table", { name: "Auto-generated headers" });
    const lines = within(table).getAllByRole("row");
    expect(lines.map((line) => line.textContent)).toEqual(["User-AgentMozilla/5.0", "Hostapi.test:8080"]);
    expect(within(lines[1]).getByText("api.test:8080").tagName).toBe("EM");
    expect(within(table).queryByRole("textbox")).toBeNull();
    expect(within(table).getAllByLabelText("Read-only")).toHaveLength(2);
  });

  it("has no auto-generated section without read-only rows", () => {
    setup();
    expect(screen.queryByText(/Auto-generated headers/)).toBeNull();
  });
});

describe("KeyValueTable secrets", () => {
  const variables: KeyValueRow[] = [
    { id: "s1", key: "token", value: "hunter2", enabled: true, secret: true },
    { id: "s2", key: "host", value: "api.test", enabled: true },
  ];

  it("masks a secret row until revealed and hides it again", async () => {
    const { user, rows } = setup({ title: "Environment Variables", allowSecrets: true, items: variables });
    expect(screen.getByRole("columnheader", { name: "Secret" })).toBeTruthy();
    expect(within(rows()[0]).getByText("••••••••••••")).toBeTruthy();
    expect(document.body.textContent).not.toContain("hunter2");
    expect(screen.queryByDisplayValue("hunter2")).toBeNull();
    await user.click(within(rows()[0]).getByRole("button", { name: "Reveal value" }));
    expect((within(rows()[0]).getByPlaceholderText("Value") as HTMLInputElement).value).toBe("hunter2");
    await user.click(within(rows()[0]).getByRole("button", { name: "Hide value" }));
    expect(screen.queryByDisplayValue("hunter2")).toBeNull();
  });

  it("masks revealed secrets again when the table is shown anew", async () => {
    const first = setup({ title: "Environment Variables", allowSecrets: true, items: variables });
    await first.user.click(screen.getByRole("button", { name: "Reveal value" }));
    expect(screen.getByDisplayValue("hunter2")).toBeTruthy();
    first.view.unmount();
    setup({ title: "Environment Variables", allowSecrets: true, items: variables });
    expect(screen.queryByDisplayValue("hunter2")).toBeNull();
  });

  it.each([
    [0, "Mark as plain text", false],
    [1, "Mark as secret", true],
  ])("the lock button of row %i reads %j and flips secret", async (index, title, secret) => {
    const { user, last, rows } = setup({ title: "Global Variables", allowSecrets: true, items: variables });
    await user.click(within(rows()[index]).getByRole("button", { name: title }));
    expect(last()[index]).toEqual({ ...variables[index], secret });
  });

  it("masks a revealed row again once it is made plain and then secret again", async () => {
    const { user, rows } = setup({ title: "Global Variables", allowSecrets: true, items: variables });
    await user.click(within(rows()[0]).getByRole("button", { name: "Reveal value" }));
    await user.click(within(rows()[0]).getByRole("button", { name: "Mark as plain text" }));
    expect(screen.getByDisplayValue("hunter2")).toBeTruthy();
    await user.click(within(rows()[0]).getByRole("button", { name: "Mark as secret" }));
    expect(screen.queryByDisplayValue("hunter2")).toBeNull();
    expect(within(rows()[0]).getByText("••••••••••••")).toBeTruthy();
  });

  it("shows neither the lock column nor masking unless secrets are allowed", () => {
    setup({ title: "Folder Variables", items: variables });
    expect(screen.queryByRole("columnheader", { name: "Secret" })).toBeNull();
    expect(screen.queryByRole("button", { name: /Mark as/ })).toBeNull();
  });
});

describe("KeyValueTable rendering", () => {
  it("typing in one row renders that row only", async () => {
    const many: KeyValueRow[] = Array.from({ length: 50 }, (_, i) => ({ id: `r${i}`, key: `k${i}`, value: "", enabled: true, type: "text" }));
    const rendered: string[] = [];
    const probe = (id: string) => void rendered.push(id);
    function Table() {
      const [items, setItems] = useState(many);
      return (
        <RowRenderProbe.Provider value={probe}>
          <KeyValueTable title="Query Parameters" items={items} onChange={setItems} onVariableChange={() => {}} />
        </RowRenderProbe.Provider>
      );
    }
    const user = userEvent.setup();
    render(<Table />);
    expect(new Set(rendered).size).toBe(50);
    rendered.length = 0;
    await user.type(screen.getAllByPlaceholderText("Value")[7], "abc");
    expect(new Set(rendered)).toEqual(new Set(["r7"]));
    expect((screen.getAllByPlaceholderText("Value")[7] as HTMLInputElement).value).toBe("abc");
  });
});
