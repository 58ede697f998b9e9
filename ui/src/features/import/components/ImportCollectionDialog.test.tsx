// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { EditorView } from "@codemirror/view";
import { stubLayoutForCodeMirror } from "@/features/code-editor/testing";
import type { FolderNode } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import petstore from "../fixtures/openapi3-petstore.json?raw";
import { ImportCollectionDialog, ONLY_JSON_MESSAGE } from "./ImportCollectionDialog";

stubLayoutForCodeMirror();
afterEach(cleanup);

const collection = JSON.stringify({ info: { name: "Pasted" }, item: [{ name: "R", request: { url: "http://h" } }] });

function renderDialog() {
  const imported: [FolderNode, string][] = [];
  const onClose = vi.fn();
  render(
    <TooltipProvider>
      <ImportCollectionDialog isOpen onClose={onClose} onImport={(folder, format) => imported.push([folder, format])} />
    </TooltipProvider>,
  );
  const view = () => EditorView.findFromDOM(screen.getByLabelText("JSON Content"))!;
  const field = { get value() { return view().state.doc.toString(); } };
  const type = (text: string) => act(() => view().dispatch({ changes: { from: 0, to: view().state.doc.length, insert: text }, userEvent: "input.paste" }));
  const importButton = () => screen.getByRole("button", { name: "Import" });
  const choose = (file: File) => fireEvent.change(screen.getByTestId("import-file"), { target: { files: [file] } });
  return { imported, onClose, field, type, importButton, choose };
}

describe("ImportCollectionDialog", () => {
  it.each<[string, string, string | null, boolean]>([
    ["blank text", "   ", null, false],
    ["text that is not JSON", "{ nope", "Unrecognized format", false],
    ["a collection", collection, "Postman Collection v2.0/v2.1", true],
    ["an OpenAPI document", petstore, "OpenAPI 3.0 / Swagger 2.0", true],
  ])("badge and Import button for %s", (_name, text, badge, enabled) => {
    const dialog = renderDialog();
    dialog.type(text);
    if (badge) expect(screen.getByText(badge)).toBeTruthy();
    else expect(screen.queryByText(/Postman Collection v2|OpenAPI 3.0 \/|Unrecognized format/)).toBeNull();
    expect((dialog.importButton() as HTMLButtonElement).disabled).toBe(!enabled);
  });

  it("hands the whole folder to the caller with its format, then closes and clears", () => {
    const dialog = renderDialog();
    dialog.type(petstore);
    fireEvent.click(dialog.importButton());
    expect(dialog.imported).toHaveLength(1);
    const [folder, format] = dialog.imported[0];
    expect(format).toBe("openapi");
    expect(folder.name).toBe("Swagger Petstore");
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
    expect(dialog.field.value).toBe("");
  });

  it("shows why a document fails, keeps the text and imports nothing", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const dialog = renderDialog();
    const broken = JSON.stringify({ info: { name: "B" }, item: [{ name: "Good", request: { url: "u" } }, { name: "F", item: { bad: true } }] });
    dialog.type(broken);
    fireEvent.click(dialog.importButton());
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("Could not parse Postman Collection. Make sure it is a valid v2.0 or v2.1 file.");
    expect(alert.textContent).toContain('"item" of "F" is not a list.');
    expect(dialog.imported).toEqual([]);
    expect(dialog.onClose).not.toHaveBeenCalled();
    expect(dialog.field.value).toBe(broken);
    // Editing the text clears the error.
    dialog.type(collection);
    expect(screen.queryByRole("alert")).toBeNull();
    vi.restoreAllMocks();
  });

  it.each(["api.JSON", "api.yaml", "api.json.txt"])("refuses the file %s, whose name does not end in .json", async (name) => {
    const dialog = renderDialog();
    dialog.choose(new File([collection], name, { type: "application/json" }));
    expect((await screen.findByRole("alert")).textContent).toBe(ONLY_JSON_MESSAGE);
    expect(dialog.field.value).toBe("");
  });

  it("reads a chosen .json file into the text, and the same file again after the field is cleared", async () => {
    const dialog = renderDialog();
    const file = new File([collection], "c.json", { type: "application/json" });
    dialog.choose(file);
    await waitFor(() => expect(dialog.field.value).toBe(collection));
    expect((screen.getByTestId("import-file") as HTMLInputElement).value).toBe("");
    expect(screen.getByText("Postman Collection v2.0/v2.1")).toBeTruthy();
  });

  it("refuses a file over 50 MB without reading it", async () => {
    const dialog = renderDialog();
    const file = new File(["{}"], "huge.json");
    Object.defineProperty(file, "size", { value: 50 * 1024 * 1024 + 1 });
    const read = vi.spyOn(file, "text");
    dialog.choose(file);
    expect((await screen.findByRole("alert")).textContent).toContain("larger than 50 MB");
    expect(read).not.toHaveBeenCalled();
  });

  it("says at once that a pasted text over 50 MB is too large", () => {
    const dialog = renderDialog();
    dialog.type(`{"info":{},"item":[],"pad":"${"x".repeat(50 * 1024 * 1024)}"}`);
    expect(screen.getByRole("alert").textContent).toContain("larger than 50 MB");
    expect((dialog.importButton() as HTMLButtonElement).disabled).toBe(true);
  });

  it("takes the first dropped file", async () => {
    const dialog = renderDialog();
    const files = [new File([collection], "first.json"), new File(["{}"], "second.json")];
    fireEvent.drop(screen.getByRole("button", { name: /Click to upload/ }), { dataTransfer: { files } });
    await waitFor(() => expect(dialog.field.value).toBe(collection));
  });

  it("Cancel clears the text and closes", () => {
    const dialog = renderDialog();
    dialog.type(collection);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
    expect(dialog.field.value).toBe("");
    expect(dialog.imported).toEqual([]);
  });
});
