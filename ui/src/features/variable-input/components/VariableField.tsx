// A one-line text field that knows "{{name}}": typing "{{" lists the variables in scope, where each
// comes from and its value; the value can be changed in place, and a missing name created.
import { forwardRef, useId, useImperativeHandle, useRef, type InputHTMLAttributes } from "react";
import { Input } from "@/ui";
import { useVariableList, type VariableCallbacks } from "./useVariableList";
import { optionId, VariableList } from "./VariableList";
import styles from "./VariableField.module.css";

export interface VariableFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "size">, VariableCallbacks {
  value: string;
  onChange: (text: string) => void;
}

const CARET_KEYS = new Set(["ArrowLeft", "ArrowRight", "Home", "End"]);

export const VariableField = forwardRef<HTMLInputElement, VariableFieldProps>(function VariableField(
  { value, onChange, availableVariables, onVariableChange, activeCollectionId, onVariableCreate, className, onKeyDown, onKeyUp, onClick, ...inputProps },
  ref,
) {
  const input = useRef<HTMLInputElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  useImperativeHandle(ref, () => input.current!, []);
  const listId = useId();
  const { list, edit, revealed, actions, refresh, textChanged, handleKey, canEdit } = useVariableList({
    input, popover, value, onChange, availableVariables, onVariableChange, activeCollectionId, onVariableCreate,
  });
  const knowsVariables = availableVariables !== undefined;

  return (
    <>
      <Input
        ref={input}
        size="sm"
        type="text"
        spellCheck={false}
        autoComplete="off"
        {...inputProps}
        className={[styles.field, className].filter(Boolean).join(" ")}
        value={value}
        role={knowsVariables ? "combobox" : undefined}
        aria-autocomplete={knowsVariables ? "list" : undefined}
        aria-expanded={knowsVariables ? list !== null : undefined}
        aria-controls={list ? listId : undefined}
        aria-activedescendant={list && !edit ? optionId(listId, list.highlight) : undefined}
        onChange={(event) => {
          onChange(event.target.value);
          textChanged(event.target.value, event.target.selectionStart);
        }}
        onKeyDown={(event) => {
          if (!handleKey(event)) onKeyDown?.(event);
        }}
        onKeyUp={(event) => {
          if (CARET_KEYS.has(event.key)) refresh(event.currentTarget.value, event.currentTarget.selectionStart);
          onKeyUp?.(event);
        }}
        onClick={(event) => {
          refresh(event.currentTarget.value, event.currentTarget.selectionStart);
          onClick?.(event);
        }}
      />
      {list && availableVariables && (
        <VariableList
          ref={popover}
          id={listId}
          anchor={input}
          variables={availableVariables}
          list={list}
          edit={edit}
          revealed={revealed}
          canEdit={canEdit}
          actions={actions}
        />
      )}
    </>
  );
});
