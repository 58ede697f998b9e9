// One editable line of a KeyValueTable. Memoised: typing in one row leaves the others alone.
import { memo, useCallback, useRef } from "react";
import { Lock, LockOpen } from "lucide-react";
import { Button, Checkbox, Eye, EyeOff, IconButton, ProbedRow, Select, Trash2 } from "@/ui";
import type { VariableScopeMap } from "@/features/variables";
import {
  isFileRow, setFile, setKey, setType, setValue, toggleEnabled, toggleSecret,
  type KeyValueRow, type RowChange, type RowType,
} from "../model/rowEdits";
import { VariableField } from "./VariableField";
import styles from "./KeyValueTable.module.css";

export const MASKED_SECRET = "••••••••••••";

const ROW_TYPES = [
  { value: "text", label: "Text" },
  { value: "file", label: "File" },
];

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
  return (
    <ProbedRow id={props.row.id}>
      <RowLine {...props} />
    </ProbedRow>
  );
});

// The parts of a row that a keystroke in its other field leaves alone skip that render.
const RowCheckbox = memo(Checkbox);
const RowField = memo(VariableField);
const RowButton = memo(IconButton);
const DELETE_ICON = <Trash2 />;

function RowLine({ row, readOnlyKeys, allowFiles, allowSecrets, revealed, variables, onEdit, onDelete, onToggleReveal }: KeyValueRowViewProps) {
  const { id } = row;
  const edit = useCallback((change: RowChange) => onEdit(id, change), [onEdit, id]);
  const toggle = useCallback(() => edit(toggleEnabled), [edit]);
  const changeKey = useCallback((text: string) => edit(setKey(text)), [edit]);
  const remove = useCallback(() => onDelete(id), [onDelete, id]);
  const dimmed = row.enabled ? "" : styles.dimmed;
  return (
    <div role="row" className={styles.row}>
      <div role="cell" className={styles.toggleCell}>
        {readOnlyKeys ? (
          <Lock size={12} aria-label="Key is fixed" className={styles.lockIcon} />
        ) : (
          <RowCheckbox checked={row.enabled} onCheckedChange={toggle} aria-label="Enabled" />
        )}
      </div>
      <div role="cell" className={styles.keyCell}>
        {readOnlyKeys ? (
          <span className={`${styles.fixedKey} ${dimmed}`}>{row.key}</span>
        ) : (
          <RowField
            {...variables}
            className={`${styles.field} ${row.enabled ? "" : `${styles.struck} ${styles.dimmed}`}`}
            placeholder="Key"
            value={row.key}
            onChange={changeKey}
          />
        )}
        {allowFiles && (
          <Select
            aria-label="Row type"
            size="sm"
            className={styles.typeSelect}
            value={isFileRow(row) ? "file" : "text"}
            options={ROW_TYPES}
            onValueChange={(type) => edit(setType(type as RowType))}
          />
        )}
      </div>
      <div role="cell" className={styles.valueCell}>
        <RowValue row={row} revealed={revealed} variables={variables} edit={edit} onToggleReveal={() => onToggleReveal(row.id)} />
      </div>
      {allowSecrets && (
        <div role="cell" className={styles.iconCell}>
          <IconButton
            size="sm"
            label={row.secret ? "Mark as plain text" : "Mark as secret"}
            icon={row.secret ? <Lock /> : <LockOpen />}
            onClick={() => {
              // A row made plain forgets it was revealed, so marking it secret again masks it.
              if (row.secret && revealed) onToggleReveal(row.id);
              edit(toggleSecret);
            }}
          />
        </div>
      )}
      {!readOnlyKeys && (
        <div role="cell" className={styles.iconCell}>
          <RowButton size="sm" variant="destructive" label="Delete row" icon={DELETE_ICON} onClick={remove} />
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
  const changeValue = useCallback((text: string) => edit(setValue(text)), [edit]);
  if (isFileRow(row)) return <FilePicker row={row} onPick={(file) => edit(setFile(file))} />;
  if (row.secret && !revealed)
    return (
      <>
        <span className={styles.masked} aria-label="Hidden value">
          {MASKED_SECRET}
        </span>
        <IconButton size="sm" label="Reveal value" icon={<Eye />} onClick={onToggleReveal} />
      </>
    );
  return (
    <>
      <RowField
        {...variables}
        className={`${styles.field} ${row.enabled ? "" : styles.dimmed}`}
        placeholder="Value"
        value={row.value}
        onChange={changeValue}
      />
      {row.secret && (
        <IconButton size="sm" label="Hide value" icon={<EyeOff />} onClick={onToggleReveal} />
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
      <Button variant="outline" size="sm" className={styles.fileButton} disabled={!row.enabled} onClick={() => picker.current?.click()}>
        {name ? "Change" : "Select"}
      </Button>
      <span className={name ? styles.fileName : styles.noFile}>{name ?? "No file selected"}</span>
    </div>
  );
}
