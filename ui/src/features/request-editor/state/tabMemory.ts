// The editor's chosen tab and script kind outlive the editor while another takes its place at once
// (the workbench mounts a new editor for each request tab), and return to Params once no editor was
// shown for a while (a document tab or the start page in between).
import { useEffect, useState } from "react";
import type { ScriptKind } from "@/features/scripting";
import type { EditorTab } from "../model/tabs";

interface Choice {
  tab: EditorTab;
  scriptKind: ScriptKind;
}

const FIRST_CHOICE: Choice = { tab: "Params", scriptKind: "pre" };

let remembered: Choice = FIRST_CHOICE;
let mountedEditors = 0;
// Set when the last editor goes; a new editor renders before the old one's clean-up runs, so a
// direct hand-over never sees it.
let noEditorShown = true;

function initialChoice(): Choice {
  return noEditorShown ? FIRST_CHOICE : remembered;
}

export function useEditorChoice() {
  const [choice, setChoice] = useState(initialChoice);
  useEffect(() => {
    mountedEditors += 1;
    noEditorShown = false;
    return () => {
      mountedEditors -= 1;
      if (mountedEditors === 0) noEditorShown = true;
    };
  }, []);
  // One identity each, so the panes given them skip the renders of a keystroke elsewhere.
  const [setters] = useState(() => {
    const choose = (change: Partial<Choice>) =>
      setChoice((current) => {
        remembered = { ...current, ...change };
        return remembered;
      });
    return { setTab: (tab: EditorTab) => choose({ tab }), setScriptKind: (scriptKind: ScriptKind) => choose({ scriptKind }) };
  });
  return { tab: choice.tab, scriptKind: choice.scriptKind, ...setters };
}
