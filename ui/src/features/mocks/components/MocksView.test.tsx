// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ProfilerOnRenderCallback } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubLayoutForCodeMirror } from "@/features/code-editor/testing";
import { updater } from "@/features/updates";
import { RowRenderProbe, TooltipProvider } from "@/ui";
import { newResponse, newRoute, newServer, type MockServer } from "../model/records";
import { storeText } from "../model/storeText";
import { flushMockStore, MockProvider, useMocks } from "../state/MockProvider";
import { memoryBackEnd } from "../testing";
import { MocksView } from "./MocksView";

function renderView(file: string | null, probe: ProfilerOnRenderCallback | null = null) {
  const { backEnd, commands } = memoryBackEnd(file);
  render(
    <TooltipProvider>
      <RowRenderProbe.Provider value={probe}>
        <MockProvider commands={commands}>
          <MocksView />
        </MockProvider>
      </RowRenderProbe.Provider>
    </TooltipProvider>,
  );
  return backEnd;
}

const stored = (servers: MockServer[]) => storeText(servers);
const savedServers = (backEnd: { file: unknown }) => (JSON.parse(String(backEnd.file)) as { servers: MockServer[] }).servers;

stubLayoutForCodeMirror();

describe("the Mocks view", () => {
  beforeEach(() => localStorage.clear());
  afterEach(cleanup);

  it("throws a clear error outside its provider", () => {
    function Reader() {
      useMocks();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Reader />)).toThrow("useMocks must be used within a MockProvider");
    vi.mocked(console.error).mockRestore();
  });

  it("begins from the sample server and shows it on its Routes tab", async () => {
    const backEnd = renderView(null);
    await userEvent.click(await screen.findByRole("button", { name: /Sample API/ }));
    const routes = screen.getByRole("navigation", { name: "Routes" });
    expect(within(routes).getAllByRole("listitem").map((row) => row.textContent)).toEqual([
      expect.stringContaining("/users"), expect.stringContaining("/users/:id"), expect.stringContaining("/login"), expect.stringContaining("CRUD/todos"),
    ]);
    expect(screen.getByRole("tab", { name: /Routes/ }).getAttribute("aria-selected")).toBe("true");
    await act(() => flushMockStore());
    expect(savedServers(backEnd).map((server) => server.name)).toEqual(["Sample API"]);
  });

  it("asks before deleting a route and removes it only when confirmed", async () => {
    const server = newServer({ id: "s1", name: "Shop", routes: [newRoute({ path: "/keep" }), newRoute({ path: "/drop" })] });
    const backEnd = renderView(stored([server]));
    const routes = await screen.findByRole("navigation", { name: "Routes" });
    const dropRow = within(routes).getByText("/drop").closest("li")!;
    await userEvent.click(within(dropRow).getByRole("button", { name: "Delete" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("Esta rota e suas respostas serão removidas.");
    await userEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(within(routes).queryByText("/drop")).not.toBeNull();
    await userEvent.click(within(dropRow).getByRole("button", { name: "Delete" }));
    await userEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(within(routes).queryByText("/drop")).toBeNull());
    await act(() => flushMockStore());
    expect(savedServers(backEnd)[0]!.routes.map((route) => route.path)).toEqual(["/keep"]);
  });

  it("edits responses: a new one is appended and selected, deleting the default passes it on", async () => {
    const route = newRoute({ path: "/r", responses: [newResponse({ name: "First", isDefault: true }), newResponse({ name: "Second", status: 404 })] });
    const backEnd = renderView(stored([newServer({ id: "s1", routes: [route] })]));
    const bar = await screen.findByRole("toolbar", { name: "Responses" });
    await userEvent.click(within(bar).getByRole("button", { name: "Add response" }));
    expect(within(bar).getByRole("button", { name: /Response 3/ }).getAttribute("aria-pressed")).toBe("true");
    await userEvent.click(within(bar).getByRole("button", { name: /First/ }));
    await userEvent.click(screen.getByRole("button", { name: "Delete response" }));
    await act(() => flushMockStore());
    expect(savedServers(backEnd)[0]!.routes[0]!.responses.map((response) => [response.name, response.isDefault])).toEqual([["Second", true], ["Response 3", false]]);
  });

  it("says when the body is not plain JSON and leaves it alone", async () => {
    const route = newRoute({ responses: [newResponse({ isDefault: true, body: "{{#repeat 2}}x{{/repeat}}" })] });
    const backEnd = renderView(stored([newServer({ id: "s1", routes: [route] })]));
    await userEvent.click(await screen.findByRole("button", { name: "Format" }));
    expect(screen.getByRole("button", { name: /Not plain JSON/ })).toBeTruthy();
    await act(() => flushMockStore());
    expect(savedServers(backEnd)[0]!.routes[0]!.responses[0]!.body).toBe("{{#repeat 2}}x{{/repeat}}");
  });

  it("shows a failed start's error under the server's name", async () => {
    const backEnd = renderView(stored([newServer({ id: "s1", name: "Busy", port: 3001 })]));
    backEnd.busyPorts.add(3001);
    const header = (await screen.findByText("Stopped")).closest("header")!;
    await userEvent.click(within(header).getByRole("button", { name: "Start" }));
    expect(await within(header).findByText("Não foi possível abrir a porta 3001: address in use")).toBeTruthy();
  });

  it("says when the store could not be read", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderView("not json");
    expect((await screen.findByRole("alert")).textContent).toContain("The mock store could not be read");
    vi.mocked(console.error).mockRestore();
  });

  it("writes a change waiting for its 400 ms when the page goes away", async () => {
    const backEnd = renderView(stored([newServer({ id: "s1", name: "Before" })]));
    await screen.findByText("Stopped");
    await act(() => flushMockStore());
    await userEvent.click(screen.getByRole("tab", { name: "Settings" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Name" }), "!");
    await act(async () => {
      window.dispatchEvent(new Event("pagehide"));
      await Promise.resolve();
    });
    expect(savedServers(backEnd)[0]!.name).toBe("Before!");
  });

  it("hands the updater a flush that writes a waiting change before an update restarts the program", async () => {
    const registered = vi.spyOn(updater, "onBeforeRestart");
    const backEnd = renderView(stored([newServer({ id: "s1", name: "Before" })]));
    await screen.findByText("Stopped");
    await act(() => flushMockStore());
    await userEvent.click(screen.getByRole("tab", { name: "Settings" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Name" }), "?");
    const flushBeforeRestart = registered.mock.calls.at(-1)![0];
    await act(() => flushBeforeRestart());
    expect(savedServers(backEnd)[0]!.name).toBe("Before?");
    registered.mockRestore();
  });

  it("typing into one route's description renders that route's row only, whatever the number of routes", async () => {
    const routes = Array.from({ length: 30 }, (_, i) => newRoute({ id: `r${i}`, path: `/items/${i}` }));
    const rendered: string[] = [];
    renderView(stored([newServer({ id: "s1", routes })]), (id) => void rendered.push(id));
    await screen.findByRole("navigation", { name: "Routes" });
    expect(new Set(rendered).size).toBe(30);
    rendered.length = 0;
    await userEvent.type(screen.getByRole("textbox", { name: "Description" }), "abc");
    expect(new Set(rendered)).toEqual(new Set(["r0"]));
    expect(within(screen.getByRole("navigation", { name: "Routes" })).getByText("abc")).toBeTruthy();
  }, 20_000);
});
