// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { row } from "@/features/variables/testing";
import type { Environment, KeyValuePair } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { EnvironmentsDialog } from "./EnvironmentsDialog";
import { GlobalVariablesDialog } from "./GlobalVariablesDialog";

afterEach(cleanup);

const held: Environment[] = [
  { id: "dev", name: "Dev", variables: [row("host", "dev.test"), { ...row("token", "hunter2-secret"), secret: true }] },
  { id: "prod", name: "Prod", variables: [] },
];

/** The dialog as the workbench holds it: a list that only "Save" replaces, an active id that activation sets at once. */
function Harness({ onSave = () => {}, start = held }: { onSave?: (list: Environment[]) => void; start?: Environment[] }) {
  const [open, setOpen] = useState(true);
  const [list, setList] = useState(start);
  const [active, setActive] = useState<string | null>(null);
  return (
    <TooltipProvider>
      <button onClick={() => setOpen(true)}>reopen</button>
      <output aria-label="active">{active ?? "none"}</output>
      <output aria-label="names">{list.map((e) => e.name).join(",")}</output>
      <EnvironmentsDialog
        isOpen={open}
        onClose={() => setOpen(false)}
        environments={list}
        activeEnvironmentId={active}
        onActivate={setActive}
        onSave={(next) => {
          onSave(next);
          setList(next);
        }}
      />
    </TooltipProvider>
  );
}

const dialog = () => screen.getByRole("dialog");
const text = (label: string) => screen.getByLabelText(label).textContent;

describe("the environments dialog", () => {
  it("edits a copy: Cancel discards renames, additions and deletions, and the next opening shows the list as held", async () => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<Harness onSave={onSave} />);
    await user.clear(within(dialog()).getByDisplayValue("Dev"));
    await user.type(within(dialog()).getByDisplayValue(""), "Renamed");
    await user.click(within(dialog()).getByRole("button", { name: "Add Environment" }));
    await user.type(within(dialog()).getByPlaceholderText("Environment name"), "QA{Enter}");
    expect(within(dialog()).getByText("3 environments")).toBeTruthy();
    await user.click(within(dialog()).getAllByTitle("Delete environment")[1]);
    await user.click(within(dialog()).getByRole("button", { name: "Cancel" }));
    expect(onSave).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "reopen" }));
    expect(within(dialog()).getByDisplayValue("Dev")).toBeTruthy();
    expect(within(dialog()).getByText("2 environments")).toBeTruthy();
  });

  it("Save hands back the whole edited list, and a new environment starts empty and selected", async () => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<Harness onSave={onSave} />);
    await user.click(within(dialog()).getByRole("button", { name: "Add Environment" }));
    await user.type(within(dialog()).getByPlaceholderText("Environment name"), "  Staging  {Enter}");
    expect(within(dialog()).getByDisplayValue("Staging")).toBeTruthy();
    await user.click(within(dialog()).getByRole("button", { name: "Add new parameter..." }));
    await user.type(within(dialog()).getByPlaceholderText("Key"), "host");
    await user.click(within(dialog()).getByRole("button", { name: "Save" }));
    const saved: Environment[] = onSave.mock.calls[0][0];
    expect(saved.map((e) => e.name)).toEqual(["Dev", "Prod", "Staging"]);
    expect(saved[2].variables).toMatchObject([{ key: "host", value: "", enabled: true }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a blank name adds nothing and keeps the field; Escape hides it without closing the dialog", async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(within(dialog()).getByRole("button", { name: "Add Environment" }));
    await user.type(within(dialog()).getByPlaceholderText("Environment name"), "   {Enter}");
    expect(within(dialog()).getByPlaceholderText("Environment name")).toBeTruthy();
    expect(within(dialog()).getByText("2 environments")).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(within(dialog()).queryByPlaceholderText("Environment name")).toBeNull();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("activates at once, toggles off with the same dot, and Cancel does not undo it", async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(within(dialog()).getByRole("button", { name: "Set as active: Prod" }));
    expect(text("active")).toBe("prod");
    expect(within(dialog()).getByRole("button", { name: "Deactivate: Prod" })).toBeTruthy();
    await user.click(within(dialog()).getByRole("button", { name: "Deactivate: Prod" }));
    expect(text("active")).toBe("none");
    await user.click(within(dialog()).getByRole("button", { name: "Set as active: Dev" }));
    await user.click(within(dialog()).getByRole("button", { name: "Cancel" }));
    expect(text("active")).toBe("dev");
    await user.click(screen.getByRole("button", { name: "reopen" }));
    await user.click(within(dialog()).getByRole("button", { name: "No Environment" }));
    expect(text("active")).toBe("none");
  });

  it("deleting the selected environment selects the first remaining; with none left it asks for a selection", async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(within(dialog()).getAllByTitle("Delete environment")[0]);
    expect(within(dialog()).getByDisplayValue("Prod")).toBeTruthy();
    await user.click(within(dialog()).getAllByTitle("Delete environment")[0]);
    expect(within(dialog()).getByText("Select an environment to edit its variables")).toBeTruthy();
    expect(within(dialog()).getByText("0 environments")).toBeTruthy();
  });

  it("shows a secret value masked until revealed", () => {
    render(<Harness />);
    expect(dialog().textContent).not.toContain("hunter2-secret");
    expect(within(dialog()).queryByDisplayValue("hunter2-secret")).toBeNull();
    expect(within(dialog()).getByLabelText("Hidden value")).toBeTruthy();
  });
});

function GlobalsHarness({ onSave }: { onSave: (rows: KeyValuePair[]) => void }) {
  const [open, setOpen] = useState(true);
  const [rows, setRows] = useState([row("base", "1")]);
  return (
    <TooltipProvider>
      <button onClick={() => setOpen(true)}>reopen</button>
      <GlobalVariablesDialog isOpen={open} onClose={() => setOpen(false)} variables={rows} onSave={(next) => (onSave(next), setRows(next))} />
    </TooltipProvider>
  );
}

describe("the global variables dialog", () => {
  it.each([
    ["Cancel", 0, "1"],
    ["Close", 0, "1"],
    ["Save", 1, "12"],
  ])("%s after an edit: saved %i times, the next opening shows %s", async (button, saves, shown) => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<GlobalsHarness onSave={onSave} />);
    await user.type(within(dialog()).getByDisplayValue("1"), "2");
    await user.click(within(dialog()).getAllByRole("button", { name: button }).at(-1)!);
    expect(onSave).toHaveBeenCalledTimes(saves);
    await user.click(screen.getByRole("button", { name: "reopen" }));
    expect(within(dialog()).getByDisplayValue(shown)).toBeTruthy();
  });
});
