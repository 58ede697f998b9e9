// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { undo } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { createRef, useState } from "react";
import { stubLayoutForCodeMirror } from "../testing";
import { CodeEditor, type CodeEditorProps } from "./CodeEditor";

stubLayoutForCodeMirror();
afterEach(cleanup);

/** An editor whose value lives in a parent's state, as every caller keeps it. */
function Controlled(props: Partial<CodeEditorProps> & { initial: string; onValue?: (value: string) => void }) {
  const { initial, onValue, ...rest } = props;
  const [value, setValue] = useState(initial);
  return (
    <CodeEditor
      value={value}
      onChange={(next) => {
        onValue?.(next);
        setValue(next);
      }}
      {...rest}
    />
  );
}

function type(view: EditorView, at: number, text: string) {
  view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
}

describe("CodeEditor", () => {
  it("reports each edit, and the echoed value keeps the cursor and the undo history", () => {
    const editorRef = createRef<EditorView>();
    const onValue = vi.fn();
    render(<Controlled initial="abc" editorRef={editorRef} onValue={onValue} />);
    const view = editorRef.current!;
    type(view, 1, "X");
    type(view, 2, "Y");
    expect(onValue.mock.calls).toEqual([["aXbc"], ["aXYbc"]]);
    expect(view.state.selection.main.head).toBe(3);
    undo(view);
    expect(view.state.doc.toString()).toBe("abc");
    expect(onValue).toHaveBeenLastCalledWith("abc");
  });

  it("takes a value given from outside without reporting it back, and keeps the cursor where the text did not change", () => {
    const editorRef = createRef<EditorView>();
    const onChange = vi.fn();
    const { rerender } = render(<CodeEditor value="hello world" onChange={onChange} editorRef={editorRef} />);
    const view = editorRef.current!;
    view.dispatch({ selection: { anchor: 5 } });
    rerender(<CodeEditor value="hello world, again" onChange={onChange} editorRef={editorRef} />);
    expect(view.state.doc.toString()).toBe("hello world, again");
    expect(view.state.selection.main.head).toBe(5);
    rerender(<CodeEditor value=">> hello world, again" onChange={onChange} editorRef={editorRef} />);
    expect(view.state.selection.main.head).toBe(8);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("reports the cursor as a 1-based line and column", () => {
    const editorRef = createRef<EditorView>();
    const onCursor = vi.fn();
    render(<Controlled initial={"ab\ncdef\n"} editorRef={editorRef} onCursor={onCursor} />);
    const view = editorRef.current!;
    view.dispatch({ selection: { anchor: 6 } });
    expect(onCursor).toHaveBeenLastCalledWith(2, 4);
    type(view, 8, "z");
    expect(onCursor).toHaveBeenLastCalledWith(3, 2);
    view.dispatch({ selection: { anchor: 0 } });
    expect(onCursor).toHaveBeenLastCalledWith(1, 1);
  });

  // The documents start with "x " so that no highlighted bracket beside the cursor splits a mark.
  it("marks references only with a variable map, and again when the map changes", () => {
    const entry = { value: "1", secret: false, source: "global" as const, folderId: "global", id: "r" };
    const classes = () => Array.from(document.querySelectorAll("[class^=cm-template-var]"), (node) => node.className);
    const { rerender } = render(<CodeEditor value="x {{a}} {{b}}" onChange={() => {}} />);
    expect(classes()).toEqual([]);
    rerender(<CodeEditor value="x {{a}} {{b}}" onChange={() => {}} variables={{ a: entry }} />);
    expect(classes()).toEqual(["cm-template-var", "cm-template-var-unknown"]);
    rerender(<CodeEditor value="x {{a}} {{b}}" onChange={() => {}} variables={{ b: { ...entry, secret: true } }} />);
    expect(classes()).toEqual(["cm-template-var-unknown", "cm-template-var cm-template-var-secret"]);
  });

  it("rescans an edited line: a reference completed by typing becomes a mark", () => {
    const editorRef = createRef<EditorView>();
    const entry = { value: "1", secret: false, source: "global" as const, folderId: "global", id: "r" };
    render(<Controlled initial={"x {{a}\nline two {{a}}"} editorRef={editorRef} variables={{ a: entry }} />);
    const marked = () => Array.from(document.querySelectorAll(".cm-template-var"), (node) => node.textContent);
    expect(marked()).toEqual(["{{a}}"]);
    type(editorRef.current!, 6, "}");
    editorRef.current!.dispatch({ selection: { anchor: 0 } });
    expect(marked()).toEqual(["{{a}}", "{{a}}"]);
  });
});
