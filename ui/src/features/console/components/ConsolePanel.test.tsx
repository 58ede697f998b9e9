// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { TooltipProvider } from "@/ui";
import { ConsoleProvider, useConsole, type ConsoleValue } from "../state/ConsoleProvider";
import { ConsolePanel } from "./ConsolePanel";

afterEach(cleanup);

/** The panel inside its store, with the store's actions handed out to the test. */
function showPanel() {
  let store!: ConsoleValue;
  function Grab() {
    store = useConsole();
    return null;
  }
  render(
    <TooltipProvider>
      <ConsoleProvider>
        <Grab />
        <ConsolePanel />
      </ConsoleProvider>
    </TooltipProvider>,
  );
  return {
    add: (level: string, message: string, details?: unknown) => act(() => store.addLog(level, message, details)),
    open: (open: boolean) => act(() => store.setIsOpen(open)),
  };
}

const panel = () => screen.queryByRole("region", { name: "Console" });
const badge = () => screen.getByTestId("console-count").textContent;
const entries = () => [...panel()!.querySelectorAll("li")];

describe("the console panel", () => {
  it("draws nothing while closed, and the empty note when open without entries", () => {
    const log = showPanel();
    expect(panel()).toBeNull();
    log.open(true);
    expect(panel()).not.toBeNull();
    expect(badge()).toBe("0");
    expect(screen.getByText("No logs yet. Send a request to see output here.")).toBeTruthy();
  });

  it("shows each entry with its level, time and message, in order", () => {
    const log = showPanel();
    log.open(true);
    log.add("info", "Sending GET request to http://127.0.0.1/");
    log.add("success", "Request completed with status 200 OK");
    log.add("error", "Request failed with status 404 Not Found");
    log.add("debug", "an unexpected level");
    expect(badge()).toBe("4");
    expect(entries().map((entry) => [entry.getAttribute("data-tone"), entry.querySelector("svg")!.getAttribute("aria-label")])).toEqual([
      ["info", "info"],
      ["success", "success"],
      ["error", "error"],
      ["other", "info"],
    ]);
    expect(entries()[3].textContent).toContain("an unexpected level");
    expect(entries()[0].querySelector("time")!.textContent).toMatch(/^\d{2}:\d{2}:\d{2}\.\d{3}$/);
  });

  it.each([
    ["an object, as indented JSON", { url: "http://x", time: "5ms" }, '{\n  "url": "http://x",\n  "time": "5ms"\n}'],
    ["a text, unchanged", "as  it\nwas", "as  it\nwas"],
    ["null, as JSON", null, "null"],
  ])("shows details given as %s", (_case, details, shown) => {
    const log = showPanel();
    log.open(true);
    log.add("info", "with details", details);
    expect(entries()[0].querySelector("pre")!.textContent).toBe(shown);
  });

  it("leaves out the details block when an entry has none", () => {
    const log = showPanel();
    log.open(true);
    log.add("info", "no details");
    expect(entries()[0].querySelector("pre")).toBeNull();
  });

  it("Clear Console empties the list; closing and reopening keeps the entries", () => {
    const log = showPanel();
    log.open(true);
    log.add("info", "one");
    log.add("info", "two");
    fireEvent.click(screen.getByRole("button", { name: "Close Console" }));
    expect(panel()).toBeNull();
    log.open(true);
    expect(entries()).toHaveLength(2);
    fireEvent.click(screen.getByRole("button", { name: "Clear Console" }));
    expect(badge()).toBe("0");
    expect(screen.getByText("No logs yet. Send a request to see output here.")).toBeTruthy();
  });
});
