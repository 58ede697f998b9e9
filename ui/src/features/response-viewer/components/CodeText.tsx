// Read-only text in the code editor's view: only the lines in sight are in the page, and of a very
// long line only the stretch in sight, so a body of megabytes draws, wraps and scrolls quickly.
import { EditorState, RangeSetBuilder, type Extension } from "@codemirror/state";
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

/** The position drawn at the top left of the view (right of the gutter), to keep in sight when the layout changes. */
function firstShown(view: EditorView): number {
  const box = view.scrollDOM.getBoundingClientRect();
  const gutter = view.dom.querySelector(".cm-gutters")?.getBoundingClientRect().width ?? 0;
  const left = Math.max(view.contentDOM.getBoundingClientRect().left, box.left + gutter);
  return view.posAtCoords({ x: left + 1, y: box.top + 1 }, false);
}

export function CodeText({ text, tokens, wrapped, numbered = true, className }: CodeTextProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const drawnText = useRef<string | null>(null);

  // Wrapping is set by a new state, never reconfigured on a drawn one: the view sizes its first
  // drawing of a long line by the wrapping it starts with, and a switched one would draw the
  // whole line once.
  useEffect(() => {
    const current = view.current;
    const same = current !== null && drawnText.current === text;
    const keep = same ? firstShown(current) : 0;
    const state = EditorState.create({
      doc: same ? current.state.doc : text,
      selection: same ? current.state.selection : undefined,
      extensions: [
        // Only line feeds end lines, so the numbers count them and the text reads back unchanged.
        EditorState.lineSeparator.of("\n"),
        EditorState.readOnly.of(true),
        keymap.of([{ key: "Mod-a", run: selectAll }]),
        numbered ? lineNumbers() : [],
        wrapped ? EditorView.lineWrapping : [],
        colours(tokens),
        codeTextTheme,
        EditorView.contentAttributes.of({ "data-code-block": "" }),
      ],
    });
    drawnText.current = text;
    if (!current) view.current = new EditorView({ state, parent: host.current! });
    else {
      current.setState(state);
      if (same) current.dispatch({ effects: EditorView.scrollIntoView(keep, { y: "start", x: "start" }) });
    }
  }, [text, tokens, numbered, wrapped]);

  useEffect(
    () => () => {
      view.current?.destroy();
      view.current = null;
    },
    [],
  );

  return <div ref={host} className={className} data-wrapped={wrapped} />;
}
