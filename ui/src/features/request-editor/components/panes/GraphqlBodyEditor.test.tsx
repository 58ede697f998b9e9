// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { currentCompletions, startCompletion } from "@codemirror/autocomplete";
import { toggleLineComment } from "@codemirror/commands";
import { diagnosticCount, forceLinting } from "@codemirror/lint";
import { EditorView } from "@codemirror/view";
import { useState } from "react";
import { stubLayoutForCodeMirror } from "@/features/code-editor/testing";
import type { VariableScopeMap } from "@/features/variables";
import { TooltipProvider } from "@/ui";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { BodyPane } from "./BodyPane";
import { GraphqlBodyEditor } from "./GraphqlBodyEditor";

stubLayoutForCodeMirror();
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const VARIABLES: VariableScopeMap = {
  userId: { value: "42", secret: false, source: "folder", folderId: "f1", id: "v1" },
};

function setup(start: { query?: string; variables?: string } = {}) {
  const queries: string[] = [];
  const variableTexts: string[] = [];
  function Host() {
    const [query, setQuery] = useState(start.query ?? "");
    const [variables, setVariables] = useState(start.variables ?? "{}");
    return (
      <TooltipProvider>
        <GraphqlBodyEditor
          query={query}
          variablesText={variables}
          availableVariables={VARIABLES}
          onQueryChange={(next) => {
            queries.push(next);
            setQuery(next);
          }}
          onVariablesChange={(next) => {
            variableTexts.push(next);
            setVariables(next);
          }}
        />
      </TooltipProvider>
    );
  }
  render(<Host />);
  const [queryPane, variablesPane] = ["GraphQL Query", "Variables"].map((title) => screen.getByText(title, { exact: true }).closest("section") as HTMLElement);
  const viewIn = (pane: HTMLElement) => EditorView.findFromDOM(pane.querySelector(".cm-editor") as HTMLElement)!;
  return { queries, variableTexts, queryPane, variablesPane, queryView: viewIn(queryPane), variablesView: viewIn(variablesPane) };
}

function typeAtEnd(view: EditorView, text: string) {
  const at = view.state.doc.length;
  act(() => view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" }));
}

/** The completion labels the editor offers at the end of its text, asked for explicitly. */
async function offeredAtEnd(view: EditorView): Promise<string[]> {
  act(() => {
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    startCompletion(view);
  });
  // Sources answer asynchronously; give them time, then read what is listed (nothing when silent).
  await act(() => new Promise((done) => setTimeout(done, 120)));
  return currentCompletions(view.state).map((option) => option.label);
}

const placeholderLines = (pane: HTMLElement) => (pane.querySelector(".cm-placeholder")?.textContent ?? "").split("\n");

describe("GraphqlBodyEditor", () => {
  it("shows the sample documents only as placeholders; the first keystroke is the whole query", () => {
    const { queries, queryPane, variablesPane, queryView, variablesView } = setup({ variables: "" });
    expect(placeholderLines(queryPane)).toEqual(["query GetUser($id: ID!) {", "  user(id: $id) {", "    id", "    name", "    email", "  }", "}"]);
    expect(placeholderLines(variablesPane)).toEqual(["{", '  "id": "123"', "}"]);
    typeAtEnd(queryView, "{");
    expect(queries).toEqual(["{"]);
    expect(queryView.state.doc.toString()).toBe("{");
    expect(variablesView.state.doc.toString()).toBe("");
  });

  it("hands on every variables edit whole and shows the parser's complaint, which a list does not raise", () => {
    const { variableTexts, variablesPane, variablesView } = setup({ variables: "" });
    typeAtEnd(variablesView, "{ nope");
    expect(variableTexts).toEqual(["{ nope"]);
    const status = within(variablesPane).getByRole("status");
    expect(status.textContent).not.toContain("Valid JSON");
    expect(status.textContent).toMatch(/JSON|position|token|property/i);
    act(() => variablesView.dispatch({ changes: { from: 0, to: variablesView.state.doc.length, insert: "[1]" } }));
    expect(variableTexts.at(-1)).toBe("[1]");
    expect(status.textContent).toContain("Valid JSON");
  });

  // No schema is held: the GraphQL language service has nothing to complete or check against.
  it("marks nothing and offers no field names in a query that no schema could accept", async () => {
    const { queryView, queryPane } = setup({ query: "query {\n  user(id: 1) {\n    nme\n    name(\n" });
    expect(await offeredAtEnd(queryView)).toEqual([]);
    act(() => forceLinting(queryView));
    await act(() => new Promise((done) => setTimeout(done, 120)));
    expect(diagnosticCount(queryView.state)).toBe(0);
    expect(queryPane.querySelectorAll(".cm-lintRange")).toHaveLength(0);
  });

  it('re-indents a lone closing brace as it is typed, and comments a line with "#"', () => {
    const { queryView, queries } = setup({ query: "query {\n  user {\n    id\n        " });
    typeAtEnd(queryView, "}");
    expect(queries.at(-1)).toBe("query {\n  user {\n    id\n  }");
    act(() => {
      queryView.dispatch({ selection: { anchor: queryView.state.doc.line(3).from } });
      toggleLineComment(queryView);
    });
    expect(queryView.state.doc.line(3).text).toBe("    # id");
  });

  it.each([
    ["query pane", "queryView", "query { user(id: "],
    ["variables pane", "variablesView", '{"id": "'],
  ] as const)('"{{" in the %s offers the request\'s variables, without a create candidate', async (_, editor, before) => {
    const views = setup();
    const view = views[editor];
    act(() => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: `${before}{{us` } }));
    expect(await offeredAtEnd(view)).toEqual(["{{userId}}"]);
  });

  it("copies the query, the empty one too, and shows a check mark for two seconds", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    const { queryPane } = setup({ query: "" });
    // The clipboard stand-in cannot read back an empty text; watch what is written instead.
    const written = vi.spyOn(navigator.clipboard, "writeText");
    const button = within(queryPane).getByRole("button", { name: "Copy query" });
    await user.click(button);
    expect(written.mock.calls).toEqual([[""]]);
    await waitFor(() => expect(button.querySelector(".lucide-check")).not.toBeNull());
    act(() => vi.advanceTimersByTime(1900));
    expect(button.querySelector(".lucide-check")).not.toBeNull();
    act(() => vi.advanceTimersByTime(200));
    expect(button.querySelector(".lucide-check")).toBeNull();
  });
});

describe("the Body tab's GraphQL pane", () => {
  it('shows "{}" for a request whose variables were never set, and stores the query in bodyContent', () => {
    const changes: HttpRequest[] = [];
    const request: HttpRequest = { ...newRequestTemplate(), method: "POST", bodyType: "graphql", bodyContent: "" };
    expect(request.graphqlVariables).toBeUndefined();
    render(
      <TooltipProvider>
        <BodyPane request={request} edit={(step) => changes.push(step(request))} variables={{ availableVariables: VARIABLES }} />
      </TooltipProvider>,
    );
    const [queryView, variablesView] = Array.from(document.querySelectorAll(".cm-editor"), (node) => EditorView.findFromDOM(node as HTMLElement)!);
    expect(variablesView.state.doc.toString()).toBe("{}");
    typeAtEnd(queryView, "{ a }");
    expect(changes).toEqual([{ ...request, bodyContent: "{ a }" }]);
  });
});
