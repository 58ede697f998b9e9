// One editable line of a KeyValueTable. Memoised: typing in one row leaves the others alone.
import { memo, Profiler, useContext, useRef, type ReactNode } from "react";
import { Check, Eye, EyeOff, Lock, LockOpen, Trash } from "lucide-react";
import type { VariableScopeMap } from "@/features/variables";
import {
  isFileRow, setFile, setKey, setType, setValue, toggleEnabled, toggleSecret,
  type KeyValueRow, type RowChange, type RowType,
} from "../model/rowEdits";
import { RowRenderProbe } from "./rowRenderProbe";
import { VariableField } from "./VariableField";
import styles from "./KeyValueTable.module.css";

export const MASKED_SECRET = "••••••••••••";

export interface RowVariableProps {
  availableVariables?: VariableScopeMap;
  onVariableChange?: (folderId: string, id: string, value: string) => void;
  activeCollectionId?: string | null;
  onVariableCreate?: (collectionId: string, name: string) => void;
}

interface KeyValueRowViewProps {
  row: KeyValueRow;
  readOnlyKeys: boolean;
  allowFiles: boolean;
  allowSecrets: boolean;
  revealed: boolean;
  variables: RowVariableProps;
  onEdit: (id: string, change: RowChange) => void;
  onDelete: (id: string) => void;
  onToggleReveal: (id: string) => void;
}

export const KeyValueRowView = memo(function KeyValueRowView(props: KeyValueRowViewProps) {
  const probe = useContext(RowRenderProbe);
  const line = <RowLine {...props} />;
  return probe ? (
    <Profiler id={props.row.id} onRender={probe}>
      {line}
    </Profiler>
  ) : (
    line
  );
});

function RowLine({ row, readOnlyKeys, allowFiles, allowSecrets, revealed, variables, onEdit, onDelete, onToggleReveal }: KeyValueRowViewProps) {
  const edit = (change: RowChange) => onEdit(row.id, change);
  const dimmed = row.enabled ? "" : styles.dimmed;
  return (
    <div role="row" className={styles.row}>
      <div role="cell" className={styles.toggleCell}>
        {readOnlyKeys ? (
          <Lock size={12} aria-label="Key is fixed" className={styles.lockIcon} />
        ) : (
          <button
            type="button"
            role="checkbox"
            aria-checked={row.enabled}
            aria-label="Enabled"
            className={styles.checkbox}
            onClick={() => edit(toggleEnabled)}
          >
            {row.enabled && <Check size={12} strokeWidth={3} />}
          </button>
        )}
      </div>
      <div role="cell" className={styles.keyCell}>
        {readOnlyKeys ? (
          <span className={`${styles.fixedKey} ${dimmed}`}>{row.key}</span>
        ) : (
          <VariableField
            {...variables}
            className={`${styles.field} ${row.enabled ? "" : styles.struck}`}
            placeholder="Key"
            value={row.key}
            onChange={(text) => edit(setKey(text))}
          />
        )}
        {allowFiles && (
          <select
            aria-label="Row type"
            className={styles.typeSelect}
            value={isFileRow(row) ? "file" : "text"}
            onChange={(event) => edit(setType(event.target.value as RowType))}
          >
            <option value="text">Text</option>
            <option value="file">File</option>
          </select>
        )}
      </div>
      <div role="cell" className={styles.valueCell}>
        <RowValue row={row} revealed={revealed} variables={variables} edit={edit} onToggleReveal={() => onToggleReveal(row.id)} />
      </div>
      {allowSecrets && (
        <div role="cell" className={styles.iconCell}>
          <RowButton title={row.secret ? "Mark as plain text" : "Mark as secret"} onPress={() => edit(toggleSecret)}>
            {row.secret ? <Lock size={13} /> : <LockOpen size={13} />}
          </RowButton>
        </div>
      )}
      {!readOnlyKeys && (
        <div role="cell" className={styles.iconCell}>
          <RowButton title="Delete row" danger onPress={() => onDelete(row.id)}>
            <Trash size={13} />
          </RowButton>
        </div>
      )}
    </div>
  );
}

interface RowValueProps {
  row: KeyValueRow;
  revealed: boolean;
  variables: RowVariableProps;
  edit: (change: RowChange) => void;
  onToggleReveal: () => void;
}

function RowValue({ row, revealed, variables, edit, onToggleReveal }: RowValueProps) {
  if (isFileRow(row)) return <FilePicker row={row} onPick={(file) => edit(setFile(file))} />;
  if (row.secret && !revealed)
    return (
      <>
        <span className={styles.masked} aria-label="Hidden value">
          {MASKED_SECRET}
        </span>
        <RowButton title="Reveal value" onPress={onToggleReveal}>
          <Eye size={13} />
        </RowButton>
      </>
    );
  return (
    <>
      <VariableField
        {...variables}
        className={`${styles.field} ${row.enabled ? "" : styles.dimmed}`}
        placeholder="Value"
        value={row.value}
        onChange={(text) => edit(setValue(text))}
      />
      {row.secret && (
        <RowButton title="Hide value" onPress={onToggleReveal}>
          <EyeOff size={13} />
        </RowButton>
      )}
    </>
  );
}

function FilePicker({ row, onPick }: { row: KeyValueRow; onPick: (file: File) => void }) {
  const picker = useRef<HTMLInputElement>(null);
  const name = row.file?.name;
  return (
    <div className={`${styles.filePicker} ${row.enabled ? "" : styles.dimmed}`}>
      <input
        ref={picker}
        type="file"
        hidden
        aria-label="File"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) onPick(file);
        }}
      />
      <button type="button" className={styles.fileButton} disabled={!row.enabled} onClick={() => picker.current?.click()}>
        {name ? "Change" : "Select"}
      </button>
      <span className={name ? styles.fileName : styles.noFile}>{name ?? "No file selected"}</span>
    </div>
  );
}

interface RowButtonProps {
  title: string;
  onPress: () => void;
  children: ReactNode;
  danger?: boolean;
}

function RowButton({ title, onPress, children, danger }: RowButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className={`${styles.rowButton} ${danger ? styles.danger : ""}`}
      onClick={onPress}
    >
      {children}
    </button>
  );
}
