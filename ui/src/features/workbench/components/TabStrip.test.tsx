// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/ui";
import { initialTabs, openDocTab, stripView, type TabsState } from "../model/tabs";
import { TabStrip } from "./TabStrip";

afterEach(cleanup);
// jsdom lays nothing out, so it has no scrolling into view.
Element.prototype.scrollIntoView = () => {};

function strip(state: TabsState) {
  const props = { onActivate: vi.fn(), onNew: vi.fn(), onClose: vi.fn(), onDuplicate: vi.fn() };
  render(
    <TooltipProvider>
      <TabStrip state={stripView(state)} {...props} />
    </TooltipProvider>,
  );
  return props;
}

function withMethods(...methods: string[]): TabsState {
  const base = initialTabs().tabs[0];
  return { tabs: methods.map((method, i) => ({ ...base, id: `t${i}`, name: `Tab ${i}`, request: { ...base.request, method }, isDirty: i === 0 })), activeTabId: "t1" };
}

describe("the tab strip", () => {
  it.each([
    ["GET", "var(--method-get)"],
    ["delete", "var(--method-delete)"],
    ["PURGE", ""],
  ])("shows %s in its method colour %j", (method, color) => {
    strip(withMethods(method));
    const mark = within(screen.getByRole("tab")).getByText(method.toUpperCase());
    expect(mark.style.color).toBe(color);
  });

  it("marks the dirty tab and the active one, shows documents with their mark, and opens a new tab from '+'", async () => {
    const props = strip(openDocTab(withMethods("GET", "POST"), () => "doc"));
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((t) => t.getAttribute("aria-selected"))).toEqual(["false", "false", "true"]);
    expect(screen.getAllByRole("img", { name: "Unsaved changes" })).toHaveLength(1);
    expect(within(tabs[2]).getByLabelText("Document")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Open new tab" }));
    expect(props.onNew).toHaveBeenCalled();
    await userEvent.click(tabs[0]);
    expect(props.onActivate).toHaveBeenCalledWith("t0");
    await userEvent.click(screen.getByRole("button", { name: "Close Tab 1" }));
    expect(props.onClose).toHaveBeenCalledWith("one", "t1");
  });

  it("offers the tab menu on a right click, with the entries that would close nothing disabled", async () => {
    const props = strip(withMethods("GET", "POST"));
    await userEvent.pointer({ keys: "[MouseRight]", target: screen.getAllByRole("tab")[0] });
    const menu = await screen.findByRole("menu");
    const item = (name: string) => within(menu).getByRole("menuitem", { name });
    expect(item("Close to the Left").getAttribute("aria-disabled")).toBe("true");
    expect(item("Close to the Right").getAttribute("aria-disabled")).toBeNull();
    await userEvent.click(item("Duplicate Tab"));
    expect(props.onDuplicate).toHaveBeenCalledWith("t0");
  });
});
