// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { Checkbox, Dialog, Field, IconButton, Input, Switch, Tab, TabList, TabPanel, Tabs, TooltipProvider, Trash2, VirtualList } from "./index";
import { nextActiveIndex } from "./listKeys";

afterEach(cleanup);

describe("nextActiveIndex", () => {
  it.each([
    ["ArrowDown", -1, 0],
    ["ArrowDown", 3, 4],
    ["ArrowDown", 9, 9],
    ["ArrowUp", -1, 9],
    ["ArrowUp", 0, 0],
    ["PageDown", 2, 7],
    ["PageDown", 8, 9],
    ["PageUp", 3, 0],
    ["Home", 6, 0],
    ["End", 1, 9],
    ["a", 1, null],
  ])("%s from %i in ten rows goes to %s", (key, active, expected) => {
    expect(nextActiveIndex(key, active, 10, 5)).toBe(expected);
  });

  it("an empty list has nowhere to go", () => {
    expect(nextActiveIndex("ArrowDown", -1, 0, 5)).toBeNull();
  });
});

describe("accessible names and states", () => {
  it("an icon button is named by its label", () => {
    render(
      <TooltipProvider>
        <IconButton label="Delete request" icon={<Trash2 />} />
      </TooltipProvider>,
    );
    expect(screen.getByRole("button", { name: "Delete request" })).toBeTruthy();
  });

  it("an invalid input says so; a field ties its error line to the input", () => {
    render(
      <>
        <Input aria-label="Port" invalid />
        <Field label="Email" name="email" error="Email is required" />
      </>,
    );
    expect(screen.getByLabelText("Port").getAttribute("aria-invalid")).toBe("true");
    const email = screen.getByLabelText("Email");
    expect(email.getAttribute("aria-invalid")).toBe("true");
    expect(document.getElementById(email.getAttribute("aria-describedby")!)?.textContent).toBe("Email is required");
  });

  it.each([
    ["checkbox", Checkbox],
    ["switch", Switch],
  ] as const)("a labelled %s toggles from a click on its text", async (role, Control) => {
    function Toggle() {
      const [on, setOn] = useState(false);
      return <Control checked={on} onCheckedChange={setOn} label="Follow redirects" />;
    }
    render(<Toggle />);
    const control = screen.getByRole(role, { name: "Follow redirects" });
    expect(control.getAttribute("aria-checked")).toBe("false");
    await userEvent.click(screen.getByText("Follow redirects"));
    expect(control.getAttribute("aria-checked")).toBe("true");
  });

  it("tabs show their count and link each tab to its panel", () => {
    render(
      <Tabs defaultValue="headers">
        <TabList aria-label="Parts">
          <Tab value="params">Params</Tab>
          <Tab value="headers" count={4}>
            Headers
          </Tab>
        </TabList>
        <TabPanel value="params">P</TabPanel>
        <TabPanel value="headers">H</TabPanel>
      </Tabs>,
    );
    const tab = screen.getByRole("tab", { name: /^Headers/ });
    expect(tab.textContent).toBe("Headers4");
    expect(tab.getAttribute("aria-selected")).toBe("true");
    expect(document.getElementById(tab.getAttribute("aria-controls")!)?.textContent).toBe("H");
  });

  it("a dialog is named by its title and described by its description", () => {
    render(
      <Dialog open onOpenChange={() => {}} title="Rename request" description="Shown in the tree.">
        <Input aria-label="Name" />
      </Dialog>,
    );
    const dialog = screen.getByRole("dialog", { name: "Rename request" });
    expect(document.getElementById(dialog.getAttribute("aria-describedby")!)?.textContent).toBe("Shown in the tree.");
  });
});

describe("VirtualList by keyboard", () => {
  it("moves the current row with the keys and opens it with Enter", () => {
    const opened: number[] = [];
    render(<VirtualList aria-label="Rows" count={3} estimateSize={20} renderItem={(i) => `row ${i}`} onActivate={(i) => opened.push(i)} />);
    const list = screen.getByRole("listbox", { name: "Rows" });
    fireEvent.keyDown(list, { key: "Enter" });
    expect(opened).toEqual([]);
    fireEvent.keyDown(list, { key: "End" });
    fireEvent.keyDown(list, { key: "ArrowUp" });
    fireEvent.keyDown(list, { key: "Enter" });
    expect(opened).toEqual([1]);
    expect(list.getAttribute("aria-activedescendant")).toMatch(/-1$/);
  });
});
