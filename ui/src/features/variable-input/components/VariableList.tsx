// The list of variables under a VariableField: drawn in a portal, so table cells and scroll areas
// never clip it; the input keeps the focus and points at the highlighted option.
import { forwardRef, type MouseEvent, type ReactElement, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { Variable } from "lucide-react";
import { Check, Eye, EyeOff, IconButton, Pencil, Plus, X } from "@/ui";
import type { ScopeEntry, VariableScopeMap, VariableSource } from "@/features/variables";
import { valuePreview } from "../model/valuePreview";
import type { InPlaceEdit, VariableListState } from "./useVariableList";
import { useAnchoredPosition } from "./useAnchoredPosition";
import styles from "./VariableList.module.css";

const SOURCE_BADGES: Record<VariableSource, { label: string; className: string }> = {
  global: { label: "Global", className: styles.badgeGlobal },
  environment: { label: "Environment", className: styles.badgeEnvironment },
  folder: { label: "Folder", className: styles.badgeFolder },
};

export const optionId = (listId: string, index: number) => `${listId}-option-${index}`;

export interface VariableListActions {
  highlight(index: number): void;
  choose(index: number): void;
  startEdit(name: string): void;
  editText(text: string): void;
  confirmEdit(): void;
  cancelEdit(): void;
  toggleReveal(name: string): void;
}

interface VariableListProps {
  id: string;
  anchor: RefObject<HTMLInputElement | null>;
  variables: VariableScopeMap;
  list: VariableListState;
  edit: InPlaceEdit | null;
  revealed: ReadonlySet<string>;
  canEdit: boolean;
  actions: VariableListActions;
}

// A press inside the list must not take the focus from the field (the edit input excepted).
function keepFieldFocus(event: MouseEvent) {
  if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
}

export const VariableList = forwardRef<HTMLDivElement, VariableListProps>(function VariableList(
  { id, anchor, variables, list, edit, revealed, canEdit, actions },
  ref,
) {
  const position = useAnchoredPosition(anchor);
  const headingId = `${id}-heading`;
  return createPortal(
    <div
      ref={ref}
      className={styles.popover}
      style={position ?? { visibility: "hidden" }}
      onMouseDown={keepFieldFocus}
      data-variable-list=""
    >
      <div id={headingId} className={styles.heading}>
        Variables
      </div>
      <ul id={id} role="listbox" aria-labelledby={headingId} className={styles.options}>
        {list.names.map((name, index) => (
          <li
            key={name}
            id={optionId(id, index)}
            role="option"
            aria-selected={index === list.highlight}
            className={styles.option}
            onMouseEnter={() => actions.highlight(index)}
            onClick={() => actions.choose(index)}
          >
            {edit?.name === name ? (
              <>
                <NameLine name={name} entry={variables[name]} />
                <EditRow name={name} edit={edit} actions={actions} />
              </>
            ) : (
              <CandidateRow
                name={name}
                entry={variables[name]}
                showEdit={canEdit && index === list.highlight && !variables[name].secret}
                revealed={revealed.has(name)}
                actions={actions}
              />
            )}
          </li>
        ))}
        {list.create && (
          <li
            id={optionId(id, list.names.length)}
            role="option"
            aria-selected={list.highlight === list.names.length}
            className={`${styles.option} ${styles.create}`}
            onMouseEnter={() => actions.highlight(list.names.length)}
            onClick={() => actions.choose(list.names.length)}
          >
            <Plus size={14} aria-hidden="true" className={styles.icon} />
            <span>Create global variable &apos;{list.match.typed}&apos;</span>
          </li>
        )}
      </ul>
    </div>,
    document.body,
  );
});

interface CandidateRowProps {
  name: string;
  entry: ScopeEntry;
  showEdit: boolean;
  revealed: boolean;
  actions: VariableListActions;
}

function CandidateRow({ name, entry, showEdit, revealed, actions }: CandidateRowProps) {
  const preview = valuePreview(entry.value, entry.secret, revealed);
  return (
    <>
      <NameLine name={name} entry={entry}>
        {showEdit && (
          <RowAction title="Edit value" onPress={() => actions.startEdit(name)}>
            <Pencil />
          </RowAction>
        )}
      </NameLine>
      <div className={styles.value}>
        {preview.kind === "masked" && <span className={styles.masked}>••••••••</span>}
        {preview.kind === "empty" && <em className={styles.empty}>empty string</em>}
        {preview.kind === "text" && <span className={styles.valueText}>{preview.text}</span>}
        {entry.secret && (
          <RowAction title={revealed ? "Hide value" : "Reveal value"} onPress={() => actions.toggleReveal(name)}>
            {revealed ? <EyeOff /> : <Eye />}
          </RowAction>
        )}
      </div>
    </>
  );
}

function NameLine({ name, entry, children }: { name: string; entry: ScopeEntry; children?: ReactNode }) {
  const badge = SOURCE_BADGES[entry.source];
  return (
    <div className={styles.line}>
      <Variable size={14} aria-hidden="true" className={styles.icon} />
      <span className={styles.name}>{name}</span>
      <span className={`${styles.badge} ${badge.className}`}>{badge.label}</span>
      {children}
    </div>
  );
}

function EditRow({ name, edit, actions }: { name: string; edit: InPlaceEdit; actions: VariableListActions }) {
  return (
    <div className={styles.editRow} onClick={(event) => event.stopPropagation()}>
      <input
        autoFocus
        className={styles.editInput}
        aria-label={`Value of ${name}`}
        value={edit.text}
        onChange={(event) => actions.editText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            actions.confirmEdit();
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            actions.cancelEdit();
          }
        }}
      />
      <RowAction title="Save value" onPress={actions.confirmEdit}>
        <Check />
      </RowAction>
      <RowAction title="Cancel" onPress={actions.cancelEdit}>
        <X />
      </RowAction>
    </div>
  );
}

/** A small button inside an option; pressing it does not choose the option. */
function RowAction({ title, onPress, children }: { title: string; onPress: () => void; children: ReactElement }) {
  return (
    <IconButton
      size="sm"
      tabIndex={-1}
      label={title}
      icon={children}
      className={styles.action}
      onClick={(event) => {
        event.stopPropagation();
        onPress();
      }}
    />
  );
}
