// The benchmark's page: one editing target per load, chosen by ?target=. The runner types into it
// and reads window.__latency.
import { drawSelection, EditorView } from "@codemirror/view";
import { useEffect, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { App } from "@/app/App";
import { CodeEditor } from "@/features/code-editor";
import { KeyValueTable, type KeyValueRow } from "@/features/variable-input";
import { TooltipProvider } from "@/ui";
import { moveTokenToSessionStorage } from "@/lib/bridge/bootstrap";
import "@fontsource-variable/geist";
import "@fontsource/jetbrains-mono/400.css";
import "@/ui/global.css";
import { EDIT_MARK, largeJsonBody, VARIABLES } from "./body";
import { recordInputLatency, type LatencyRecord } from "./latency";

declare global {
  interface Window {
    __latency: LatencyRecord;
    /** Puts the caret where typing goes; true once the target is ready. */
    __prepare: () => boolean;
  }
}

const frame = { height: "100vh" };
const body = largeJsonBody();
const caretAt = body.indexOf(EDIT_MARK);

function CodeEditorTarget() {
  const [value, setValue] = useState(body);
  const view = useRef<EditorView>(null);
  window.__prepare = () => placeCaret(view.current);
  return (
    <div style={frame}>
      <CodeEditor value={value} onChange={setValue} language="json" variables={VARIABLES} onVariableCreate={() => {}} editorRef={view} />
    </div>
  );
}

function placeCaret(view: EditorView | null): boolean {
  if (!view) return false;
  view.focus();
  view.dispatch({ selection: { anchor: caretAt }, scrollIntoView: true });
  return true;
}

/** A CodeMirror view with no extensions, or with only the drawn cursor and selection. */
function BareCodeMirrorTarget({ drawn }: { drawn: boolean }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const view = new EditorView({ doc: body, parent: host.current!, extensions: drawn ? drawSelection() : [] });
    window.__prepare = () => placeCaret(view);
    return () => view.destroy();
  }, [drawn]);
  return <div ref={host} style={frame} />;
}

function TextareaTarget() {
  const area = useRef<HTMLTextAreaElement>(null);
  window.__prepare = () => {
    area.current!.focus();
    area.current!.setSelectionRange(caretAt, caretAt);
    return true;
  };
  return <textarea ref={area} defaultValue={body} style={{ ...frame, width: "100%" }} />;
}

/** The harness's own floor: a short text in a textarea. */
function ShortTextareaTarget() {
  const area = useRef<HTMLTextAreaElement>(null);
  window.__prepare = () => {
    area.current!.focus();
    return true;
  };
  return <textarea ref={area} defaultValue="short" style={{ ...frame, width: "100%" }} />;
}

const ROWS: KeyValueRow[] = Array.from({ length: 2000 }, (_, i) => ({ id: `row-${i}`, key: `header-${i}`, value: i % 3 === 0 ? "{{userId}}" : `value ${i}`, enabled: true, type: "text" }));

/** Puts the caret at the end of the first field `selector` finds; false while there is none. */
function caretAtEndOf(selector: string): boolean {
  const field = document.querySelector<HTMLInputElement>(selector);
  if (!field) return false;
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
  return true;
}

function KeyValueTableTarget() {
  const [rows, setRows] = useState(ROWS);
  window.__prepare = () => caretAtEndOf('input[placeholder="Value"]');
  return (
    <TooltipProvider>
      <div style={frame}>
        <KeyValueTable title="Headers" items={rows} onChange={setRows} availableVariables={VARIABLES} />
      </div>
    </TooltipProvider>
  );
}

/** The whole interface, served under the back end's origin: its workbench's URL field, typed into by a guest. */
function WorkbenchTarget() {
  window.__prepare = () => caretAtEndOf('input[aria-label="Request URL"]');
  return <App />;
}

const TARGETS = {
  "code-editor": CodeEditorTarget,
  "bare-codemirror": () => <BareCodeMirrorTarget drawn={false} />,
  "bare-codemirror-drawn": () => <BareCodeMirrorTarget drawn />,
  textarea: TextareaTarget,
  "short-textarea": ShortTextareaTarget,
  "key-value-table": KeyValueTableTarget,
  "workbench-url": WorkbenchTarget,
};
const Target = TARGETS[new URLSearchParams(location.search).get("target") as keyof typeof TARGETS];

moveTokenToSessionStorage(window.location, window.history, window.sessionStorage);
window.__latency = recordInputLatency();
createRoot(document.getElementById("root")!).render(<Target />);
