// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { shownCode } from "@/features/response-viewer/testing";
import { BodyViewer } from "./BodyViewer";

afterEach(cleanup);

const HOSTILE = `<img src=x onerror="parent.pwned=1"><script>parent.pwned=1</script>`;

describe("the body viewer", () => {
  it("shows wire text as text, never as markup", () => {
    const { container } = render(<BodyViewer body={HOSTILE} contentType="text/plain" />);
    expect(container.querySelector("script, img, iframe")).toBeNull();
    expect(shownCode(container)).toBe(HOSTILE);
  });

  it("puts a page only in a frame sandboxed without same-origin, with the base address inserted", async () => {
    const { container } = render(<BodyViewer body={`<html><head></head><body>${HOSTILE}</body></html>`} contentType="text/html" baseUrl="http://site.test/a/" />);
    // HTML and Raw are offered; Raw is the first choice.
    expect(container.querySelector("iframe")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "HTML" }));
    const frame = container.querySelector("iframe")!;
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts");
    expect(frame.getAttribute("srcdoc")).toBe(`<html><head><base href="http://site.test/a/"></head><body>${HOSTILE}</body></html>`);
    expect(container.querySelector("script")).toBeNull();
  });

  it("draws SVG only through an image, its source on demand", async () => {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>`;
    const { container } = render(<BodyViewer body={svg} contentType="image/svg+xml" />);
    expect(container.querySelector("svg script, script")).toBeNull();
    expect(container.querySelector("img")?.getAttribute("src")).toBe(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
    await userEvent.click(screen.getByRole("button", { name: "Source" }));
    expect(shownCode(container)).toBe(svg);
  });

  it("opens JSON indented and returns to it for a new body", async () => {
    const { container, rerender } = render(<BodyViewer body='{"a":1}' isJson />);
    expect(shownCode(container)).toBe('{\n  "a": 1\n}');
    await userEvent.click(screen.getByRole("button", { name: "Raw" }));
    expect(shownCode(container)).toBe('{"a":1}');
    rerender(<BodyViewer body='{"b":2}' isJson />);
    expect(shownCode(container)).toBe('{\n  "b": 2\n}');
  });

  it.each([
    [{ body: null, contentType: "application/pdf", size: 2048 }, "Binary — application/pdf · 2.0 KB"],
    [{ body: null, contentType: "image/png; x=1" }, "Binary — image/png"],
    [{ body: null, contentType: "text/plain" }, "No body"],
    [{ body: "data:image/png;base64,AAAA", size: 3 }, "image/png · 3 B"],
  ])("reads %j as %s", (props, text) => {
    const { container } = render(<BodyViewer {...props} />);
    expect(container.textContent).toContain(text);
  });

  it.each([
    [{ body: "abc", size: 4096, cut: true }, ["Only the first 3 B of 4.0 KB were kept"], "abc"],
    [{ body: null, contentType: "text/plain", size: 4096, cut: true }, ["This body of 4.0 KB was not kept whole"], ""],
    [{ body: null, contentType: "application/pdf", size: 4096, cut: true }, ["This body of 4.0 KB was not kept whole"], "Binary — application/pdf · 4.0 KB"],
    [{ body: "abc", size: 3 }, [], "abc"],
  ])("for %j notes %j above the body", (props, notes, shownBody) => {
    const { container } = render(<BodyViewer {...props} />);
    expect(screen.queryAllByRole("note").map((note) => note.textContent)).toEqual(notes);
    expect(container.textContent).not.toContain("No body");
    if (shownBody) expect(shownCode(container) || container.textContent).toContain(shownBody);
  });
});
