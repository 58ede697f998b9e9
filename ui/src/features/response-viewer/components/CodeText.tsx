// Read-only text in the code editor's view: only the lines in sight are in the page, and of a very
// long line only the stretch in sight, so a body of megabytes draws, wraps and scrolls quickly.
import { Compartment, EditorState, RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, EditorView, keymap, lineNumbers } from "@codemirror/view";
import { useEffect, useRef } from "react";
import type { TokenKind, TokenRange } from "../model/highlight";
import { codeTextTheme, tokenClass } from "./codeTextTheme";

export interface CodeTextProps {
  text: string;
  /** Coloured stretches of the text, in order; without them it stays plain. */
  tokens?: readonly TokenRange[] | null;
  wrapped: boolean;
  /** Line numbers in a gutter beside the text; on unless turned off. */
  numbered?: boolean;
  className?: string;
}

const marks = new Map<TokenKind, Decoration>();
const mark = (kind: TokenKind) => {
  if (!marks.has(kind)) marks.set(kind, Decoration.mark({ class: tokenClass(kind) }));
  return marks.get(kind)!;
};

function colours(tokens: readonly TokenRange[] | null | undefined): Extension {
  if (!tokens || tokens.length === 0) return [];
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to, kind } of tokens) builder.add(from, to, mark(kind));
  return EditorView.decorations.of(builder.finish());
}

/** Selects the whole text, also the part not drawn, so copying the selection copies all of it. */
const selectAll = (view: EditorView) => {
  view.dispatch({ selection: { anchor: 0, head: view.state.doc.length }, userEvent: "select" });
  return true;
};

const wrapping = (wrapped: boolean) => (wrapped ? EditorView.lineWrapping : []);

export function CodeText({ text, tokens, wrapped, numbered = true, className }: CodeTextProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const wrap = useRef(new Compartment()).current;
  const wrappedNow = useRef(wrapped);
  wrappedNow.current = wrapped;

  useEffect(() => {
    const state = EditorState.create({
      doc: text,
      extensions: [
        // Only line feeds end lines, so the numbers count them and the text reads back unchanged.
        EditorState.lineSeparator.of("\n"),
        EditorState.readOnly.of(true),
        keymap.of([{ key: "Mod-a", run: selectAll }]),
        numbered ? lineNumbers() : [],
        wrap.of(wrapping(wrappedNow.current)),
        colours(tokens),
        codeTextTheme,
        EditorView.contentAttributes.of({ "data-code-block": "" }),
      ],
    });
    if (view.current) view.current.setState(state);
    else view.current = new EditorView({ state, parent: host.current! });
  }, [text, tokens, numbered, wrap]);

  useEffect(() => {
    view.current?.dispatch({ effects: wrap.reconfigure(wrapping(wrapped)) });
  }, [wrap, wrapped]);

  useEffect(
    () => () => {
      view.current?.destroy();
      view.current = null;
    },
    [],
  );

  return <div ref={host} className={className} data-wrapped={wrapped} />;
}
