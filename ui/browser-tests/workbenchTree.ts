// Working the sidebar's collection tree as a user does: rows found by name, drags by the mouse in
// steps past the threshold, and requests saved by name, plus the guest's stored tree to compare.
import type { Page } from "playwright-core";

export interface StoredNode {
  id: string;
  type: string;
  name: string;
  children?: StoredNode[];
  variables?: { key: string; value: string }[];
  docContent?: string;
  request?: { postRequestScript?: string };
}

/** The stored tree as text: a folder's children in brackets. */
export const shape = (nodes: StoredNode[]): string => nodes.map((n) => (n.type === "folder" ? `${n.name}[${shape(n.children ?? [])}]` : n.name)).join(" ");

/** The helpers for the page a test holds now (read at each call, so a test may open a new page). */
export function workbenchTree(current: () => Page) {
  const row = (id: string) => current().locator(`[id="tree-item-${id}"]`);
  // A row reads its method (up to four capitals, none for folders and documents), then its name.
  const rowNamed = (name: string) =>
    current().getByRole("listbox", { name: "Collections" }).locator('[id^="tree-item-"]').filter({ hasText: new RegExp(`^[A-Z]{0,4}${name}$`) });
  const stored = async (): Promise<StoredNode[]> =>
    JSON.parse((await current().evaluate(() => localStorage.getItem("quorvelin_guest_workspaces"))) ?? "[]")[0]?.collections ?? [];
  const storedShape = async () => shape(await stored());

  /** Presses on a row, moves past the drag threshold in steps and lets go at a height within the target (0 top, 1 bottom). */
  async function drag(from: string, to: { id?: string; name?: string; area?: true }, height = 0.5) {
    const source = (await rowNamed(from).boundingBox())!;
    const target = to.area
      ? (await current().locator("#root-droppable").boundingBox())!
      : (await (to.id ? row(to.id) : rowNamed(to.name!)).boundingBox())!;
    const y = to.area ? target.y + target.height - 20 : target.y + target.height * height;
    await current().mouse.move(source.x + 60, source.y + source.height / 2);
    await current().mouse.down();
    await current().mouse.move(source.x + 60, source.y + source.height / 2 + 10, { steps: 3 });
    await current().mouse.move(target.x + 60, y, { steps: 12 });
    return {
      drop: async () => {
        await current().mouse.up();
        await current().waitForTimeout(250);
      },
    };
  }

  /** Types the URL into the open tab and saves it under a name (at the root, as a first save does). */
  async function saveRequestAs(name: string, url: string) {
    const field = current().getByLabel("Request URL");
    await field.click();
    await current().keyboard.press("ControlOrMeta+a");
    await current().keyboard.insertText(url);
    await current().keyboard.press("ControlOrMeta+s");
    const prompt = current().getByRole("dialog", { name: "Save Request" });
    await prompt.getByLabel("Name").fill(name);
    await prompt.getByRole("button", { name: "Save" }).click();
    await rowNamed(name).waitFor();
  }

  /** A folder at the root by the sidebar's New collection button. */
  async function newFolder(name: string) {
    const empty = current().getByRole("button", { name: "Create your first collection" });
    await (await empty.isVisible() ? empty : current().getByRole("button", { name: "New collection" })).click();
    const prompt = current().getByRole("dialog", { name: "New Collection" });
    await prompt.getByLabel("Name").fill(name);
    await prompt.getByRole("button", { name: "Create" }).click();
    await rowNamed(name).waitFor();
  }

  return { row, rowNamed, stored, storedShape, drag, saveRequestAs, newFolder };
}
