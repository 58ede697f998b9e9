// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { TooltipProvider } from "@/ui";
import { ModelField } from "./ModelField";

afterEach(cleanup);

function setup(models: string[] | null) {
  function Host() {
    const [value, setValue] = useState("");
    return (
      <TooltipProvider>
        <ModelField value={value} onChange={setValue} placeholder="default-model" models={models} />
        <button type="button">outside</button>
      </TooltipProvider>
    );
  }
  render(<Host />);
  return { field: screen.getByRole("combobox", { name: "Modelo" }) as HTMLInputElement, user: userEvent.setup() };
}

const options = () => screen.queryAllByRole("option").map((option) => option.textContent);
const highlighted = () => screen.getAllByRole("option").find((option) => option.getAttribute("aria-selected") === "true")?.textContent;

describe("the model field", () => {
  it("filters by every typed word, moves with the arrows and takes the highlighted name with Enter", async () => {
    const { field, user } = setup(["openai/gpt-4o", "openai/gpt-4o-mini", "google/gemini-flash", "OpenAI/o3-MINI"]);
    await user.type(field, "OPENAI mini");
    expect(options()).toEqual(["openai/gpt-4o-mini", "OpenAI/o3-MINI"]);
    expect(highlighted()).toBe("openai/gpt-4o-mini");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(highlighted()).toBe("OpenAI/o3-MINI");
    await user.keyboard("{ArrowUp}");
    expect(highlighted()).toBe("openai/gpt-4o-mini");
    await user.keyboard("{Enter}");
    expect(field.value).toBe("openai/gpt-4o-mini");
    expect(options()).toEqual([]);
  });

  it("keeps typed text that matches nothing, and closes with Escape or a click outside", async () => {
    const { field, user } = setup(["a/1", "b/2"]);
    await user.type(field, "custom-model");
    expect(screen.getByText("Nenhum modelo casa com “custom-model”. O texto digitado será usado mesmo assim.")).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(field.value).toBe("custom-model");
    await user.click(screen.getByRole("button", { name: "Ver modelos" }));
    expect(screen.getByRole("listbox")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "outside" }));
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("shows at most a hundred names and how many more match", async () => {
    const { field, user } = setup(Array.from({ length: 130 }, (_, index) => `m-${index}`));
    await user.click(field);
    await user.keyboard("{ArrowDown}");
    expect(options()).toHaveLength(100);
    expect(screen.getByText("+30 — refine a busca")).toBeTruthy();
  });

  it("is a plain text field before any list was loaded", async () => {
    const { field, user } = setup(null);
    await user.type(field, "x{ArrowDown}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.queryByRole("button", { name: "Ver modelos" })).toBeNull();
  });
});
