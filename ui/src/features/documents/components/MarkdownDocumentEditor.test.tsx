// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { MarkdownDocumentEditor } from "./MarkdownDocumentEditor";
import { MarkdownPreview } from "./MarkdownPreview";

afterEach(cleanup);

function Harness({ initial, onEdit, onSave = () => {} }: { initial: string; onEdit?: (text: string) => void; onSave?: () => void }) {
  const [content, setContent] = useState(initial);
  return (
    <MarkdownDocumentEditor
      name="Guide"
      content={content}
      onSave={onSave}
      onChange={(text) => {
        setContent(text);
        onEdit?.(text);
      }}
    />
  );
}

const preview = () => screen.queryByRole("article", { name: "Preview" });
const text = () => screen.queryByRole("textbox", { name: "Document text" }) as HTMLTextAreaElement | null;

describe("the document editor", () => {
  it("starts in Edit with the placeholder, and switching modes never edits the text", () => {
    const edits: string[] = [];
    render(<Harness initial="# Title" onEdit={(t) => edits.push(t)} />);
    expect(text()?.placeholder).toBe("# Document Title\n\nWrite your documentation here using Markdown...");
    expect(preview()).toBeNull();

    fireEvent.click(screen.getByTitle("Split View"));
    expect(text()?.value).toBe("# Title");
    expect(within(preview()!).getByRole("heading", { name: "Title" })).toBeTruthy();
    expect(screen.getByTitle("Split View").getAttribute("aria-pressed")).toBe("true");

    fireEvent.click(screen.getByTitle("Preview Only"));
    expect(text()).toBeNull();
    expect(preview()).not.toBeNull();
    fireEvent.click(screen.getByTitle("Edit Only"));
    expect(text()?.value).toBe("# Title");
    expect(edits).toEqual([]);
  });

  it("sends every change at once and the split preview follows it", () => {
    const edits: string[] = [];
    render(<Harness initial="" onEdit={(t) => edits.push(t)} />);
    fireEvent.click(screen.getByTitle("Split View"));
    fireEvent.change(text()!, { target: { value: "- [x] shipped" } });
    expect(edits).toEqual(["- [x] shipped"]);
    expect((within(preview()!).getByRole("checkbox") as HTMLInputElement).checked).toBe(true);
  });

  it("shows and hides the guide, and saves from its button", () => {
    let saves = 0;
    render(<Harness initial="" onSave={() => saves++} />);
    fireEvent.click(screen.getByTitle("Toggle Markdown Help"));
    const guide = screen.getByRole("complementary", { name: "Markdown Guide" });
    expect(within(guide).getAllByRole("heading", { level: 4 }).map((h) => h.textContent)).toEqual([
      "Headers", "Emphasis", "Lists", "Links & Images", "Code", "Blockquote", "Task List", "Table",
    ]);
    expect(guide.textContent).toContain("Powered by CommonMark & GFM");
    expect(within(guide).getByText(/console\.log/).textContent).toBe('`Inline Code`\n\n```js\nconsole.log("Block");\n```');
    fireEvent.click(within(guide).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("complementary", { name: "Markdown Guide" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Save/ }));
    expect(saves).toBe(1);
  });
});

describe("the preview", () => {
  const renderPreview = (content: string) => render(<MarkdownPreview content={content} />).container;

  it("renders the GitHub extensions: tables, task lists, strikethrough, footnotes, literal autolinks", () => {
    const root = renderPreview(
      "| A | B |\n| --- | --- |\n| 1 | 2 |\n\n- [ ] open\n\n~~gone~~ see www.example.org and a note[^1]\n\n[^1]: The note.",
    );
    expect(root.querySelectorAll("td")).toHaveLength(2);
    expect(root.querySelector('input[type="checkbox"]')).not.toBeNull();
    expect(root.querySelector("del")?.textContent).toBe("gone");
    expect(root.querySelector('a[href="http://www.example.org"]')).not.toBeNull();
    expect(root.querySelector("section[data-footnotes]")?.textContent).toContain("The note.");
  });

  it("keeps a hostile document inert: HTML stays text, script addresses are emptied", () => {
    const root = renderPreview(
      [
        "<script>window.hacked = true</script>",
        "",
        'Hello <img src=x onerror="window.hacked=true"> <b>bold</b>',
        "",
        "[run](javascript:alert(1)) [data](data:text/html,<b>x</b>) [vb](VBScript:msgbox) [ok](https://example.org/a) [mail](MAILTO:me@example.org) [rel](./other.md) [chat](irc://irc.example.org)",
        "",
        "![pic](javascript:alert(2)) ![fine](https://example.org/p.png)",
      ].join("\n"),
    );
    expect(root.querySelector("script")).toBeNull();
    expect(root.querySelector("b")).toBeNull();
    expect(root.textContent).toContain("<script>window.hacked = true</script>");
    expect(root.textContent).toContain('<img src=x onerror="window.hacked=true">');
    expect(root.querySelectorAll("[onerror]")).toHaveLength(0);

    const hrefs = [...root.querySelectorAll("a")].map((a) => a.getAttribute("href"));
    expect(hrefs).toEqual(["https://example.org/a", "MAILTO:me@example.org", "./other.md", "irc://irc.example.org"]);
    for (const name of ["run", "data", "vb"]) expect(screen.getByText(name).tagName).toBe("SPAN");
    expect([...root.querySelectorAll("a")].every((a) => a.target === "_blank" && a.rel.includes("noopener"))).toBe(true);

    const images = [...root.querySelectorAll("img")];
    expect(images.map((img) => img.getAttribute("src"))).toEqual([null, "https://example.org/p.png"]);
    expect((window as { hacked?: boolean }).hacked).toBeUndefined();
  });
});
