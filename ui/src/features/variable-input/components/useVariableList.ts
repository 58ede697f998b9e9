// The state of a VariableField's variable list: the match before the caret, the highlighted row,
// an in-place edit of a value, the secrets shown in clear. It lives only while the list is open.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import type { VariableScopeMap } from "@/features/variables";
import { candidateNames, findVariableMatch, insertVariable, moveHighlight, offersCreate, type VariableMatch } from "../model/variableMatch";
import type { VariableListActions } from "./VariableList";

export interface VariableListState {
  match: VariableMatch;
  names: string[];
  create: boolean;
  highlight: number;
}

export interface InPlaceEdit {
  name: string;
  text: string;
}

export interface VariableCallbacks {
  availableVariables?: VariableScopeMap;
  onVariableChange?: (folderId: string, id: string, value: string) => void;
  activeCollectionId?: string | null;
  onVariableCreate?: (collectionId: string, name: string) => void;
}

interface Options extends VariableCallbacks {
  input: RefObject<HTMLInputElement | null>;
  popover: RefObject<HTMLElement | null>;
  value: string;
  onChange: (text: string) => void;
}

const NOTHING_REVEALED: ReadonlySet<string> = new Set();

export function useVariableList({ input, popover, value, onChange, availableVariables, onVariableChange, activeCollectionId, onVariableCreate }: Options) {
  const [open, setOpen] = useState<{ match: VariableMatch; highlight: number } | null>(null);
  const [edit, setEdit] = useState<InPlaceEdit | null>(null);
  const [revealed, setRevealed] = useState(NOTHING_REVEALED);
  const pendingCaret = useRef<{ text: string; caret: number } | null>(null);
  const canCreate = onVariableCreate !== undefined;

  // Rows follow the map as it is now, so a variable changed or removed meanwhile reads right.
  const list = useMemo<VariableListState | null>(() => {
    if (!open || !availableVariables) return null;
    const names = candidateNames(availableVariables, open.match.typed);
    const create = offersCreate(availableVariables, open.match.typed, canCreate);
    const rowCount = names.length + (create ? 1 : 0);
    if (rowCount === 0) return null;
    return { match: open.match, names, create, highlight: Math.min(open.highlight, rowCount - 1) };
  }, [open, availableVariables, canCreate]);

  const close = useCallback(() => {
    setOpen(null);
    setEdit(null);
    setRevealed(NOTHING_REVEALED);
  }, []);

  /** Looks again at the text before the caret and opens, moves or closes the list. */
  const refresh = useCallback(
    (text: string, caret: number | null) => {
      const match = availableVariables ? findVariableMatch(text, caret) : null;
      const hasRows =
        match !== null &&
        (candidateNames(availableVariables!, match.typed).length > 0 || offersCreate(availableVariables!, match.typed, canCreate));
      if (!match || !hasRows) close();
      else setOpen({ match, highlight: 0 });
    },
    [availableVariables, canCreate, close],
  );

  const textChanged = useCallback(
    (text: string, caret: number | null) => {
      setEdit(null);
      refresh(text, caret);
    },
    [refresh],
  );

  const choose = (index: number) => {
    if (!list || edit) return;
    let name: string;
    if (index < list.names.length) name = list.names[index];
    else if (list.create && index === list.names.length) {
      onVariableCreate!(activeCollectionId ?? "", list.match.typed);
      name = list.match.typed;
    } else return;
    const current = input.current?.value ?? value;
    const result = insertVariable(current, list.match, name);
    close();
    if (result.text === current) input.current?.setSelectionRange(result.caret, result.caret);
    else {
      pendingCaret.current = result;
      onChange(result.text);
    }
  };

  // Once the new text is in the input, the caret goes right after the inserted reference.
  useLayoutEffect(() => {
    const pending = pendingCaret.current;
    const element = input.current;
    if (!pending || !element || element.value !== pending.text) return;
    pendingCaret.current = null;
    element.setSelectionRange(pending.caret, pending.caret);
  }, [value, input]);

  const endEdit = () => {
    setEdit(null);
    input.current?.focus();
  };

  const actions: VariableListActions = {
    highlight: (index) => setOpen((state) => (state ? { ...state, highlight: index } : state)),
    choose,
    startEdit: (name) => availableVariables?.[name] && setEdit({ name, text: availableVariables[name].value }),
    editText: (text) => setEdit((current) => (current ? { ...current, text } : current)),
    confirmEdit: () => {
      const entry = edit && availableVariables?.[edit.name];
      if (edit && entry) onVariableChange?.(entry.folderId, entry.id, edit.text);
      endEdit();
    },
    cancelEdit: endEdit,
    toggleReveal: (name) =>
      setRevealed((current) => {
        const next = new Set(current);
        if (!next.delete(name)) next.add(name);
        return next;
      }),
  };

  /** Handles the list's keys; true when the key was the list's and must go no further. */
  const handleKey = (event: KeyboardEvent<HTMLInputElement>): boolean => {
    if (!list || edit || event.nativeEvent.isComposing) return false;
    const rowCount = list.names.length + (list.create ? 1 : 0);
    switch (event.key) {
      case "ArrowDown":
      case "ArrowUp":
        actions.highlight(moveHighlight(list.highlight, event.key === "ArrowDown" ? 1 : -1, rowCount));
        break;
      case "Enter":
      case "Tab":
        choose(list.highlight);
        break;
      case "Escape":
        event.stopPropagation();
        close();
        break;
      default:
        return false;
    }
    event.preventDefault();
    return true;
  };

  // A press outside both the field and the list closes it. So does a command chord (⌘ or Ctrl)
  // typed in the field: the workbench takes ⌘↵ (send) and ⌘S before the field sees the key, so it
  // is heard on the window, in its capture phase like theirs.
  const isOpen = list !== null;
  useEffect(() => {
    if (!isOpen) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (input.current?.contains(target) || popover.current?.contains(target)) return;
      close();
    };
    const onChord = (event: globalThis.KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.target === input.current) close();
    };
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onChord, true);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onChord, true);
    };
  }, [isOpen, input, popover, close]);

  return { list, edit, revealed, actions, refresh, textChanged, handleKey, canEdit: onVariableChange !== undefined };
}
