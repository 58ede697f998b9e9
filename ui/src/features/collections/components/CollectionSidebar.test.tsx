// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { newRequestTemplate, type CollectionNode, type FolderNode, type HistoryEntry, type KeyValuePair } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { CollectionSidebar, type CollectionSidebarProps } from "./CollectionSidebar";
import { FolderSettingsDialog } from "./FolderSettingsDialog";

// jsdom lays nothing out: give the virtualised list a height so it draws its rows.
beforeAll(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(260);
});
afterEach(cleanup);

const request = (id: string, method: string): CollectionNode => ({ id, type: "request", name: `${id} request`, request: { ...newRequestTemplate(), method } });
const users: FolderNode = {
  id: "users",
  type: "folder",
  name: "Users",
  isOpen: false,
  variables: [],
  children: [request("list", "GET"), request("remove", "DELETE"), { id: "sub", type: "folder", name: "Sub", isOpen: true, children: [] }],
};
const tree: CollectionNode[] = [users, { id: "notes", type: "doc", name: "Notes", docContent: "" }, request("opts", "OPTIONS")];

function renderSidebar(overrides: Partial<CollectionSidebarProps> = {}) {
  const calls: unknown[][] = [];
  const record = (name: string) => (...args: unknown[]) => void calls.push([name, ...args]);
  const props: CollectionSidebarProps = {
    history: [],
    collections: tree,
    expandedIds: new Set(),
    width: 260,
    onSelectHistory: record("history"),
    onSelectCollectionRequest: (node) => calls.push(["open", node.id]),
    onNew: record("new"),
    onNewDoc: record("newDoc"),
    onMoveItem: record("move"),
    onCreateFolder: record("createFolder"),
    onDeleteCollectionItem: record("delete"),
    onToggleFolder: record("toggle"),
    onEditFolder: (folder) => calls.push(["edit", folder.id]),
    ...overrides,
  };
  const view = render(
    <TooltipProvider>
      <CollectionSidebar {...props} />
    </TooltipProvider>,
  );
  return { calls, view, props };
}

const row = (id: string) => document.getElementById(`tree-item-${id}`)!;

describe("the tree's rows", () => {
  it("draws folders collapsed at first, methods cut to four letters, and counts the root items", () => {
    renderSidebar();
    expect(row("users").textContent).toBe("Users");
    expect(row("opts").textContent).toBe("OPTIopts request");
    expect(row("list")).toBeNull();
    expect(screen.getByText("3 items")).toBeTruthy();
  });

  it("shows an expanded folder's children one level deeper, and an empty folder's note", () => {
    renderSidebar({ expandedIds: new Set(["users", "sub"]) });
    expect(row("list").style.paddingLeft).toBe("26px");
    expect(row("remove").textContent).toBe("DELEremove request");
    expect(screen.getByText("Empty folder").style.paddingLeft).toBe("50px");
    expect(row("users").style.paddingLeft).toBe("12px");
  });

  it("a click toggles a folder and opens a request or document; row buttons do only their own thing", () => {
    const { calls } = renderSidebar({ expandedIds: new Set(["users"]) });
    fireEvent.click(row("users"));
    fireEvent.click(row("notes"));
    fireEvent.click(row("list"));
    fireEvent.click(within(row("users")).getByRole("button", { name: "Folder settings" }));
    fireEvent.click(within(row("users")).getByRole("button", { name: "New subfolder" }));
    fireEvent.click(within(row("notes")).getByRole("button", { name: "Delete" }));
    expect(calls).toEqual([
      ["toggle", "users"],
      ["open", "notes"],
      ["open", "list"],
      ["edit", "users"],
      ["createFolder", "users"],
      ["delete", "notes"],
    ]);
    expect(within(row("notes")).queryByRole("button", { name: "New subfolder" })).toBeNull();
  });

  it.each([
    [{}, false],
    [{ onRunFolder: () => {}, onImport: () => {} }, true],
  ])("the run and import buttons show only when given (%#)", (extra, shown) => {
    renderSidebar(extra);
    expect(within(row("users")).queryByRole("button", { name: "Run folder" }) !== null).toBe(shown);
    expect(screen.queryByRole("button", { name: "Import Swagger/OpenAPI" }) !== null).toBe(shown);
  });

  it("rows coming into view are not measured while nothing is dragged, so scrolling a large tree stays cheap", async () => {
    const measured: Element[] = [];
    const measure = vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      measured.push(this);
      return new DOMRect(0, 0, 260, 28);
    });
    try {
      const { view, props } = renderSidebar();
      view.rerender(
        <TooltipProvider>
          <CollectionSidebar {...props} expandedIds={new Set(["users"])} />
        </TooltipProvider>,
      );
      await new Promise((done) => setTimeout(done, 50));
      expect(row("list")).toBeTruthy();
      expect(measured.filter((element) => element.closest('[id^="tree-item-"]'))).toEqual([]);
    } finally {
      measure.mockRestore();
    }
  });

  it("an empty workspace invites a first collection", () => {
    const { calls } = renderSidebar({ collections: [] });
    fireEvent.click(screen.getByRole("button", { name: "Create your first collection" }));
    fireEvent.click(screen.getByRole("button", { name: "New collection" }));
    expect(screen.getByText("No collections yet")).toBeTruthy();
    expect(calls).toEqual([["createFolder", null], ["createFolder", null]]);
  });
});

describe("the history tab", () => {
  const entries: HistoryEntry[] = [
    { id: "1", method: "DELETE", url: "", timestamp: 2, useProxy: true },
    { id: "2", method: "GET", url: "http://127.0.0.1/a", timestamp: 1, useProxy: false },
  ];

  it("lists entries newest first, with Untitled for an empty URL, and opens them", () => {
    const { calls } = renderSidebar({ history: entries });
    fireEvent.click(screen.getByRole("tab", { name: "History" }));
    expect(screen.getByText("Recent")).toBeTruthy();
    const list = screen.getByRole("list", { name: "Request history" });
    expect(within(list).getAllByRole("button").map((b) => b.textContent)).toEqual(["DELEUntitled", "GEThttp://127.0.0.1/a"]);
    expect(screen.getByText("2 entries")).toBeTruthy();
    fireEvent.click(within(list).getAllByRole("button")[1]);
    expect(calls).toEqual([["history", entries[1]]]);
  });

  it("says so when there is none", () => {
    renderSidebar();
    fireEvent.click(screen.getByRole("tab", { name: "History" }));
    expect(screen.getByText("No request history")).toBeTruthy();
    expect(screen.getByText("0 entries")).toBeTruthy();
  });
});

describe("folder settings", () => {
  const folder: FolderNode = { ...users, variables: [{ id: "v1", key: "host", value: "127.0.0.1", enabled: true }] };

  function Harness({ onSave }: { onSave(id: string, name: string, variables: KeyValuePair[]): void }) {
    const [open, setOpen] = useState<FolderNode | null>(folder);
    return (
      <TooltipProvider>
        <button onClick={() => setOpen(folder)}>reopen</button>
        <FolderSettingsDialog folder={open} onSave={onSave} onClose={() => setOpen(null)} />
      </TooltipProvider>
    );
  }

  it("renames and edits variables on Save Changes; Cancel drops the edits and the next opening starts afresh", () => {
    const saved: unknown[][] = [];
    render(<Harness onSave={(...args) => saved.push(args)} />);
    const name = () => screen.getByLabelText("Folder Name") as HTMLInputElement;
    expect(name().value).toBe("Users");
    expect(screen.getByText("{{variableName}}").tagName).toBe("CODE");

    fireEvent.change(name(), { target: { value: "Renamed" } });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByText("reopen"));
    expect(name().value).toBe("Users");

    fireEvent.change(name(), { target: { value: "" } });
    fireEvent.change(screen.getByDisplayValue("127.0.0.1"), { target: { value: "localhost" } });
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    expect(saved).toEqual([["users", "", [{ id: "v1", key: "host", value: "localhost", enabled: true }]]]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
