// The table of key-value rows: query parameters, path variables, headers, form fields, variables
// of every scope and mock headers. Every edit hands a new list to onChange.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Lock } from "lucide-react";
import { Button, ChevronDown, ChevronRight, Plus } from "@/ui";
import type { KeyValuePair } from "@/features/workspace";
import { addRow, addRowLabel, changeRow, deleteRow, type KeyValueRow, type RowChange } from "../model/rowEdits";
import { KeyValueRowView, type RowVariableProps } from "./KeyValueRowView";
import { useRowWindow } from "./useRowWindow";
import styles from "./KeyValueTable.module.css";

export interface KeyValueTableProps extends RowVariableProps {
  items: KeyValueRow[];
  onChange: (items: KeyValueRow[]) => void;
  title: string;
  allowFiles?: boolean;
  readOnlyItems?: KeyValuePair[];
  readOnlyKeys?: boolean;
  allowSecrets?: boolean;
}

const NO_READ_ONLY_ITEMS: KeyValuePair[] = [];

/** The latest value, for callbacks that must keep one identity across renders. */
function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

export function KeyValueTable({
  items, onChange, title, allowFiles = false, readOnlyItems = NO_READ_ONLY_ITEMS, readOnlyKeys = false, allowSecrets = false,
  availableVariables, onVariableChange, activeCollectionId, onVariableCreate,
}: KeyValueTableProps) {
  const [revealed, setRevealed] = useState<ReadonlySet<string>>(() => new Set());
  const latest = useLatest({ items, onChange, onVariableChange, onVariableCreate });
  const body = useRef<HTMLDivElement>(null);
  const rowWindow = useRowWindow(items.length, body);

  // Callbacks keep one identity, so memoised rows skip rendering when another row changes.
  const edit = useCallback((id: string, change: RowChange) => latest.current.onChange(changeRow(latest.current.items, id, change)), [latest]);
  const remove = useCallback((id: string) => latest.current.onChange(deleteRow(latest.current.items, id)), [latest]);
  const toggleReveal = useCallback(
    (id: string) =>
      setRevealed((current) => {
        const next = new Set(current);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  const canChangeVariables = onVariableChange !== undefined;
  const canCreateVariables = onVariableCreate !== undefined;
  const variables = useMemo<RowVariableProps>(
    () => ({
      availableVariables,
      activeCollectionId,
      onVariableChange: canChangeVariables ? (...args) => latest.current.onVariableChange?.(...args) : undefined,
      onVariableCreate: canCreateVariables ? (...args) => latest.current.onVariableCreate?.(...args) : undefined,
    }),
    [availableVariables, activeCollectionId, canChangeVariables, canCreateVariables, latest],
  );

  const renderRow = (row: KeyValueRow) => (
    <KeyValueRowView
      key={row.id}
      row={row}
      readOnlyKeys={readOnlyKeys}
      allowFiles={allowFiles}
      allowSecrets={allowSecrets}
      revealed={revealed.has(row.id)}
      variables={variables}
      onEdit={edit}
      onDelete={remove}
      onToggleReveal={toggleReveal}
    />
  );

  const columns = [styles.withToggle, allowSecrets && styles.withSecret, !readOnlyKeys && styles.withDelete].filter(Boolean).join(" ");
  return (
    <div className={styles.table}>
      <div className={styles.title}>{title}</div>
      <div role="table" aria-label={title} className={`${styles.grid} ${columns}`}>
        <div role="row" className={`${styles.row} ${styles.headingRow}`}>
          <div role="columnheader" aria-label="Enabled" />
          <div role="columnheader">Key</div>
          <div role="columnheader">Value</div>
          {allowSecrets && (
            <div role="columnheader" title="Secret" aria-label="Secret" className={styles.iconCell}>
              <Lock size={12} aria-hidden="true" />
            </div>
          )}
          {!readOnlyKeys && <div role="columnheader" aria-label="Delete" />}
        </div>
        <div ref={body} role="rowgroup" {...rowWindow.trackFocus} style={rowWindow.windowed ? { height: rowWindow.virtualizer.getTotalSize(), position: "relative" } : undefined}>
          {rowWindow.windowed
            ? rowWindow.virtualizer.getVirtualItems().map(({ index, start }) => (
                <div
                  key={items[index].id}
                  role="presentation"
                  data-index={index}
                  ref={rowWindow.virtualizer.measureElement}
                  className={styles.windowedRow}
                  style={{ transform: `translateY(${start - rowWindow.margin}px)` }}
                >
                  {renderRow(items[index])}
                </div>
              ))
            : items.map(renderRow)}
        </div>
      </div>
      {!readOnlyKeys && (
        <Button variant="ghost" size="sm" className={styles.addRow} onClick={() => onChange(addRow(items))}>
          <Plus size={13} aria-hidden="true" />
          {addRowLabel(title)}
        </Button>
      )}
      {readOnlyItems.length > 0 && <AutoGeneratedRows rows={readOnlyItems} />}
    </div>
  );
}

function AutoGeneratedRows({ rows }: { rows: KeyValuePair[] }) {
  const [unfolded, setUnfolded] = useState(false);
  const Chevron = unfolded ? ChevronDown : ChevronRight;
  return (
    <div className={styles.autoSection}>
      <Button variant="ghost" size="sm" className={styles.autoHeading} aria-expanded={unfolded} onClick={() => setUnfolded(!unfolded)}>
        <Chevron size={13} aria-hidden="true" />
        Auto-generated headers ({rows.length})
      </Button>
      {unfolded && (
        <div role="table" aria-label="Auto-generated headers" className={styles.autoRows}>
          {rows.map((row) => (
            <div role="row" key={row.id} className={styles.autoRow}>
              <div role="cell" className={styles.toggleCell}>
                <Lock size={12} aria-label="Read-only" className={styles.lockIcon} />
              </div>
              <div role="cell" className={styles.autoKey}>
                {row.key}
              </div>
              <div role="cell" className={styles.autoValue}>
                <em>{row.value}</em>
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
